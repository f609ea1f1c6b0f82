/*
 * Tries for the lock once, in the constructor, and holds it for as long as the descriptor stays
 * open. The state starts as kUnavailable and changes only when flock succeeds or reports another
 * holder.
 */
#include "platform/services/store_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

std::filesystem::path StoreLock::FileOf(const std::filesystem::path& storeFile) {
  std::filesystem::path lock = storeFile;
  lock += ".lock";
  return lock;
}

StoreLock::StoreLock(const std::filesystem::path& storeFile) : file_(FileOf(storeFile)) {
  // O_CLOEXEC keeps a program started by exec from inheriting the descriptor, and with it the
  // lock.
  fd_ = ::open(file_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A lock file left in a folder that has become read-only still locks when opened for reading.
  if (fd_ < 0) fd_ = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = std::strerror(errno);
    return;
  }
  int rc;
  do {
    rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    state_ = State::kHeld;
    return;
  }
  if (errno == EWOULDBLOCK) {
    state_ = State::kInUse;
  } else {
    error_ = std::strerror(errno);
  }
  ::close(fd_);
  fd_ = -1;
}

StoreLock::~StoreLock() {
  if (fd_ >= 0) ::close(fd_);
}
