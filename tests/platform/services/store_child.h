#pragma once
// A helper process of the store's kill tests as the tests drive it: started on a store file, it
// runs frames and reports each ended one (store_child_frames.h); the test waits for a number of
// reports and kills it.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

class StoreChild {
 public:
  // Starts `executable` with `arguments`.
  StoreChild(const char* executable, const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(executable)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      ::execv(executable, argv.data());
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

  // Lets the helper report a random number of frames, from 1 to `maxReports`, then kills it a
  // random part of the last frame's length later. The moment is counted in the helper's own
  // frames, never in time from its start, so every kill lands among frames on any machine,
  // however slowly the helper starts. Empty when it went so; otherwise what went wrong.
  std::string KillAfterRandomFrames(std::mt19937& random, int maxReports) {
    const int frames = std::uniform_int_distribution<int>(1, maxReports)(random);
    if (!WaitForReports(frames))
      return "the helper ended after " + std::to_string(reports_) + " of " +
             std::to_string(frames) + " frames";
    const double part = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    std::this_thread::sleep_for(
        std::chrono::microseconds(static_cast<long>(part * static_cast<double>(lastMicros_))));
    if (!Kill()) return "the helper did not run until killed";
    return "";
  }

  // Whole reports read so far, the last frame reported (0: none) and how long it took.
  int Reports() const { return reports_; }
  int LastFrame() const { return lastFrame_; }
  long LastFrameMicros() const { return lastMicros_; }

 private:
  // Reads what the pipe holds; false at its end. Each report is one line "frame micros"
  // written in one call after its frame ended; other lines are passed over.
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
