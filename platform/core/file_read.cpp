#include "platform/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Closes the descriptor on every way out.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string LimitText(std::size_t maxBytes) {
  return "larger than the limit of " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

bool ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& bytes,
                     std::string& error) {
  // Non-blocking, so that opening a FIFO with no writer returns at once; the type is then checked
  // on the open descriptor, not on the path, which may change in between.
  const FileDescriptor in{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (in.fd < 0) {
    error = file.string() + ": cannot open: " + std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(in.fd, &info) != 0) {
    error = file.string() + ": cannot read: " + std::strerror(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = file.string() + ": not a regular file";
    return false;
  }
  if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
    error = file.string() + ": " + std::to_string(info.st_size) + " bytes, " + LimitText(maxBytes);
    return false;
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = file.string() + ": cannot read: " + std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    // A file that grows while it is read still stops at the limit.
    if (out.size() + static_cast<std::size_t>(n) > maxBytes) {
      error = file.string() + ": grew while read, " + LimitText(maxBytes);
      return false;
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  bytes = std::move(out);
  return true;
}
