/*
 * Builds the new content in a temporary sibling and renames it into place, so a reader opening the
 * path gets the whole old file or the whole new one. Flush and rename run only while all before
 * them succeeded, and the first failure sets the message.
 */
#include "platform/services/safe_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace SafeFile {
namespace {

std::string Why(const std::string& what) {
  // Reads errno, so call it before cleanup such as close or unlink can change it.
  return what + ": " + std::strerror(errno);
}

bool WriteFully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may be partial: if 4 of 10 bytes are taken, the next call sends the remaining 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A name beside `file` that no other writer of this process or another one picks.
std::filesystem::path TempName(const std::filesystem::path& file) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path temp = file;
  // The pid separates processes, the counter calls within one: a.db in process 41 gives
  // a.db.tmp-41-0, then a.db.tmp-41-1.
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  return temp;
}

}  // namespace

bool WriteAtomically(const std::filesystem::path& file, std::string_view bytes,
                     std::string& error) {
  const std::filesystem::path temp = TempName(file);
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = Why("cannot create " + temp.string());
    return false;
  }
  bool ok = WriteFully(fd, bytes);
  if (!ok) error = Why("cannot write " + temp.string());
  // Must precede the rename, or a crash could leave the final name on unwritten data.
  if (ok && ::fsync(fd) != 0) ok = false, error = Why("cannot flush " + temp.string());
  if (::close(fd) != 0 && ok) ok = false, error = Why("cannot close " + temp.string());
  if (ok && std::rename(temp.c_str(), file.c_str()) != 0)
    ok = false, error = Why("cannot replace " + file.string());
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself is durable once the folder's entry is on the disk.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace SafeFile
