#include "platform/services/store_checkpointer.h"

#include <algorithm>
#include <climits>
#include <string>

#include "platform/services/store_connection.h"

namespace {

// Copies, outside the log lock, of the frames committed during the copy before (each one syncs):
// when commits come faster than a sync, the copy under the log lock takes what is left.
constexpr int kCatchUps = 3;

}  // namespace

StoreCheckpointer::StoreCheckpointer(std::filesystem::path file, int maxLogFrames)
    : file_(std::move(file)), maxLogFrames_(maxLogFrames), wakeAt_(maxLogFrames) {
  thread_ = std::thread([this] { Run(); });
}

StoreCheckpointer::~StoreCheckpointer() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void StoreCheckpointer::Committed(int logFrames) {
  if (logFrames < wakeAt_.load(std::memory_order_relaxed)) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A round asked for or under way serves this commit too.
    if (asked_ != ended_) return;
    ++asked_;
    knownFrames_ = logFrames;
  }
  changed_.notify_all();
}

void StoreCheckpointer::Checkpoint() {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::uint64_t round = begun_ + 1;
  asked_ = std::max(asked_, round);
  changed_.notify_all();
  changed_.wait(lock, [&] { return ended_ >= round; });
}

void StoreCheckpointer::WaitUntilIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return ended_ == asked_; });
}

std::unique_lock<std::mutex> StoreCheckpointer::LockLog(bool wait) {
  if (wait) return std::unique_lock<std::mutex>(logLock_);
  return std::unique_lock<std::mutex>(logLock_, std::try_to_lock);
}

void StoreCheckpointer::SetHooks(Hooks hooks) {
  std::lock_guard<std::mutex> lock(mutex_);
  hooks_ = std::move(hooks);
}

void StoreCheckpointer::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_ || asked_ > begun_; });
    if (stop_) break;
    begun_ = asked_;
    wakeAt_ = INT_MAX;  // the commits during the round ask for nothing more
    const Hooks hooks = hooks_;
    const int known = knownFrames_;
    lock.unlock();
    const int frames = Round(hooks, known);
    lock.lock();
    ended_ = begun_;
    wakeAt_ = frames + maxLogFrames_;
    changed_.notify_all();
  }
  lock.unlock();
  copier_.reset();
  guard_.reset();
}

int StoreCheckpointer::Round(const Hooks& hooks, int knownFrames) {
  using Result = StoreConnection::Result;
  std::string error;
  if (!copier_) copier_ = StoreConnection::Open(file_, error, StoreConnection::Role::kCheckpointer);
  if (!guard_) guard_ = StoreConnection::Open(file_, error, StoreConnection::Role::kCheckpointer);
  // A failed round loses nothing: the -wal keeps every frame and the next round tries again
  // (a damaged file is found by the next commit).
  if (!copier_ || !guard_) {
    copier_.reset();
    guard_.reset();
    return knownFrames;
  }

  int inLog = 0;
  int copied = 0;
  Result result = guard_->HoldSnapshot(error);
  if (result == Result::kOk) result = copier_->CopyBack(inLog, copied, error);
  for (int again = 0; result == Result::kOk && again < kCatchUps; ++again) {
    // Held at the guard's snapshot, this copy takes nothing (and syncs nothing): it tells
    // whether frames came in during the last one.
    result = copier_->CopyBack(inLog, copied, error);
    if (result != Result::kOk || copied == inLog) break;
    // A fresh snapshot lets the next copy take them. The -wal holds frames not copied back,
    // so no commit can start it over meanwhile.
    guard_->ReleaseSnapshot();
    result = guard_->HoldSnapshot(error);
    if (result == Result::kOk) result = copier_->CopyBack(inLog, copied, error);
  }
  if (hooks.copied) hooks.copied();
  if (result == Result::kOk) {
    std::lock_guard<std::mutex> log(logLock_);
    guard_->ReleaseSnapshot();
    result = copier_->CopyBack(inLog, copied, error);
    // A reader of another game may still need older frames: the -wal goes on growing, and the
    // next round tries again.
    if (result == Result::kOk && copied == inLog)
      result = copier_->RestartLog(error, hooks.logHeld);
  }
  guard_->ReleaseSnapshot();
  const int frames = std::max(copier_->LogFrames(), 0);
  if (result != Result::kOk) {
    // A handle that SQLite opened read-only stays so: the next round opens new ones.
    copier_.reset();
    guard_.reset();
  }
  return frames;
}
