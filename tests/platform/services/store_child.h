#pragma once
// The store's helper process (store_crash_child) as the tests drive it: started on a store
// file, it runs frames and reports each ended one; the test waits for a number of reports and
// kills it.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

class StoreChild {
 public:
  // Starts the helper in `mode` ("frames" or "purchases") on `file`.
  StoreChild(const char* mode, const std::filesystem::path& file) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      const std::string path = file.string();
      ::execl(STORE_CRASH_CHILD, STORE_CRASH_CHILD, mode, path.c_str(),
              static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(fds[1]);
    if (pid_ < 0) {
      ::close(fds[0]);
      return;
    }
    fd_ = fds[0];
  }
  ~StoreChild() {
    Kill();
    if (fd_ >= 0) ::close(fd_);
  }
  StoreChild(const StoreChild&) = delete;
  StoreChild& operator=(const StoreChild&) = delete;

  // Reads reports until `count` have come; false when the helper ended (or, as a guard against
  // a helper that hangs, a minute passed) first.
  bool WaitForReports(int count) {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (reports_ < count) {
      if (fd_ < 0 || std::chrono::steady_clock::now() > guard) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 1000) > 0 && !ReadSome()) return false;
    }
    return true;
  }

  // Kills the helper and collects the reports it wrote before it died; true when it was
  // running until the kill.
  bool Kill() {
    if (pid_ <= 0) return false;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    while (fd_ >= 0 && ReadSome()) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  // Whole reports read so far, the last frame reported (0: none) and how long it took.
  int Reports() const { return reports_; }
  int LastFrame() const { return lastFrame_; }
  long LastFrameMicros() const { return lastMicros_; }

 private:
  // Reads what the pipe holds; false at its end. Each report is one line "frame micros"
  // written in one call after its frame ended.
  bool ReadSome() {
    char buffer[4096];
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) {
      ::close(fd_);
      fd_ = -1;
      return false;
    }
    partial_.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = partial_.find('\n')) != std::string::npos;) {
      int frame = 0;
      long micros = 0;
      if (std::sscanf(partial_.c_str(), "%d %ld", &frame, &micros) == 2) {
        ++reports_;
        lastFrame_ = frame;
        lastMicros_ = micros;
      }
      partial_.erase(0, end + 1);
    }
    return true;
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  std::string partial_;
  int reports_ = 0;
  int lastFrame_ = 0;
  long lastMicros_ = 0;
};
