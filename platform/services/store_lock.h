#pragma once
// The advisory lock that makes one game the only writer of a progress store.
//
// An exclusive lock (flock) on a lock file beside the store. The system releases it when the
// process ends in any way, a kill included, so a dead game never blocks the next start. Two
// opens of the lock file conflict even inside one process.

#include <filesystem>
#include <string>

class StoreLock {
 public:
  enum class State {
    kHeld,        // this store is the only writer
    kInUse,       // another game (or another store of this one) holds the lock
    kUnavailable  // no lock file can be made or opened: `Error()` says why
  };

  // Tries to take the lock of `storeFile` without waiting.
  explicit StoreLock(const std::filesystem::path& storeFile);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  State GetState() const { return state_; }
  const std::filesystem::path& File() const { return file_; }
  const std::string& Error() const { return error_; }

  // Name of the lock file of `storeFile`.
  static std::filesystem::path FileOf(const std::filesystem::path& storeFile);

 private:
  std::filesystem::path file_;
  std::string error_;
  State state_ = State::kUnavailable;
  int fd_ = -1;
};
