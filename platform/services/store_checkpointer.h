#pragma once
// The checkpointer of a progress store: a thread that copies SQLite's log (the -wal) back into
// the main file and starts it over, so that the syncs this costs never land on the frame's
// thread.
//
// The thread works through two connections of its own to the file, used by it alone. A round:
//   1. holds a read snapshot on one (the guard): while it lasts no commit of the frame's
//      connection can start the -wal over itself, which would sync the -wal's new header
//      inside a frame;
//   2. copies the -wal back with the other (a passive checkpoint, which never takes SQLite's
//      writer lock: the frame's commits go on meanwhile; the syncs of the -wal and of the main
//      file happen here), then once more for the commits made during that copy;
//   3. takes the log lock, drops the guard, copies what came in since (usually nothing, and
//      then without a sync) and makes the restart write, which starts the -wal over and syncs
//      its new header; then lets go of the log lock.
// A commit holds the log lock while it writes. A frame's commit only tries it: while step 3
// holds it, that commit writes nothing and leaves its values for the next one.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class StoreConnection;

class StoreCheckpointer {
 public:
  // Starts the thread for the store `file`, woken once the -wal holds `maxLogFrames` frames.
  StoreCheckpointer(std::filesystem::path file, int maxLogFrames);
  // Lets the round under way end, closes the thread's connections (which never copy the -wal
  // back when they close) and joins the thread.
  ~StoreCheckpointer();
  StoreCheckpointer(const StoreCheckpointer&) = delete;
  StoreCheckpointer& operator=(const StoreCheckpointer&) = delete;

  // After a commit that left `logFrames` frames in the -wal: wakes the thread when that is
  // the bound or more. Never waits for a round.
  void Committed(int logFrames);
  // Runs a round that starts after this call, and waits for its end.
  void Checkpoint();
  // Waits until every round asked for has ended.
  void WaitUntilIdle();

  // The log lock, for a commit to hold while it writes: waited for when `wait`, otherwise
  // taken only if free (the lock comes back empty while a round's step 3 holds it).
  std::unique_lock<std::mutex> LockLog(bool wait);

  // What the thread runs in each round (tests, to hold it there): `copied` at the end of step
  // 2, `logHeld` in step 3 while the restart write holds the log lock and SQLite's writer
  // lock, before it writes.
  struct Hooks {
    std::function<void()> copied;
    std::function<void()> logHeld;
  };
  void SetHooks(Hooks hooks);

 private:
  void Run();
  // One round; the frames in the -wal after it (`knownFrames` when it could not tell).
  int Round(const Hooks& hooks, int knownFrames);

  const std::filesystem::path file_;
  const int maxLogFrames_;
  std::mutex logLock_;

  // The thread's own; opened at its first round, again after a round that failed.
  std::unique_ptr<StoreConnection> copier_;
  std::unique_ptr<StoreConnection> guard_;

  // Frames in the -wal at which a commit asks for a round; written under `mutex_`, read by
  // commits without it.
  std::atomic<int> wakeAt_;

  std::mutex mutex_;  // guards what follows
  std::condition_variable changed_;
  bool stop_ = false;
  std::uint64_t asked_ = 0;  // rounds asked for, begun and ended, counted since the start
  std::uint64_t begun_ = 0;
  std::uint64_t ended_ = 0;
  int knownFrames_ = 0;  // frames in the -wal at the last commit that asked for a round
  Hooks hooks_;

  std::thread thread_;  // last: started once everything above is set
};
