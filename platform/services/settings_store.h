#pragma once
// The persistent key-to-integer store of the game's progress, on a SQLite file.
//
// Reads come from memory. Inside a frame the sets are collected and committed together in one
// transaction when the frame ends (the engine module hook), so every action of the game is
// stored whole or not at all and a kill loses at most the frame it hit (one more in the window
// said below). Outside a frame a set commits before it returns.
//
// A failed commit keeps the values and is retried at the next commit; it is logged once, then
// at most once a minute of game time with a count. A commit that finds the file damaged moves
// it aside and writes the values held in memory into a fresh file. A file that the store
// cannot read or write, whatever SQLite's error (damage, a header or schema it does not take,
// no permission), is moved aside at open, never overwritten, and the game starts with an empty
// store in a fresh file; so is an empty main file beside a -wal that holds progress (SQLite
// would delete that -wal), with an error. Whatever is moved aside is kept as it was, byte for
// byte, with its -wal and -shm, and the message names the kept files. Progress is kept in
// memory only when no file can be moved or made in the data dir.
//
// One game at a time writes a store: a second game on the same data dir (or a second store on
// the same file) reads the progress, says that it is in use and stores none of its changes.
//
// Commits only append to SQLite's log (the -wal); a frame's commit never waits for a sync of
// the disk or for a lock. Copying the log back into the main file and starting it over (a
// checkpoint) costs syncs, so the store's checkpointer thread does it (see store_checkpointer.h):
// at open, at scene loads, when the app pauses (these wait for it) and after a commit that left
// kMaxLogFrames or more in the log (this one does not). Closing the store copies the log back on
// the caller's thread, once the checkpointer has ended.
//
// The checkpointer holds the log for the one write that starts it over (a page and one sync
// of the log's header; plus the copy of any frames committed during its copy, when commits
// come faster than a sync). A frame's commit that meets that write does not wait: it writes
// nothing and keeps its values, and the next commit writes them with its own in one
// transaction, so every action is still stored whole. A kill in that window loses, besides the
// frame it hit, the frames whose commits met the write: one frame more at most while the write
// takes less than a frame. A commit outside a frame waits for the write and then commits.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/engine_module.h"
#include "platform/services/commit_failure_log.h"
#include "platform/services/store_values.h"

class StoreCheckpointer;
class StoreConnection;
class StoreLock;

class SettingsStore final : public EngineModule {
 public:
  // Name of the store file inside the data dir.
  static constexpr const char* kFileName = "settings.db";
  // Pages the log may hold before a commit wakes the checkpointer: 8 MB with the store's 4 KB
  // pages, about 2,000 commits. The log grows a little past it while a checkpoint runs.
  static constexpr int kMaxLogFrames = 2048;

  // Opens (or creates) the store at `file`. Never fails: an unusable file is moved aside and
  // a fresh one is made; a store in use by another game is read and left alone; if no file can
  // be moved, made or read at all, the store lives in memory only.
  static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& file);
  ~SettingsStore() override;

  // The store of the running engine, or nullptr when none was added to it.
  static SettingsStore* Current();

  std::int32_t Get(std::string_view key, std::int32_t defaultValue = 0) const;
  void Set(std::string_view key, std::int32_t value);
  bool HasKey(std::string_view key) const;

  // Writes the sets not yet stored in one transaction; true when nothing is left pending.
  // Inside a frame it never waits: false, with the values kept, while the checkpointer starts
  // the log over.
  bool Commit();
  bool HasPending() const { return !pending_.empty(); }
  // Copies the log back into the main file and starts it over, on the checkpointer's thread,
  // and waits for it: the store does it at open and at scene loads; the front end calls it
  // when the app pauses.
  void Checkpoint();
  // Waits until the checkpointer has ended what it was asked to do (tests, benchmarks).
  void WaitForCheckpoints() const;
  // What the checkpointer's thread runs in each round (tests, to hold it there): `copied` once
  // it has copied the log back, before it takes the log; `logHeld` while its write that starts
  // the log over holds the log (and SQLite's writer lock), before it writes.
  void SetCheckpointHooks(std::function<void()> copied, std::function<void()> logHeld);
  // True when this store is the writer of its file (its commits may still fail, and are then
  // retried); false when it keeps its changes in memory only (another game writes the file,
  // or no file can be locked or read).
  bool Persistent() const { return owner_; }
  const std::filesystem::path& File() const { return file_; }
  // Where an unreadable or damaged file was last moved (its -wal and -shm beside it, with
  // these suffixes); empty when none was.
  const std::filesystem::path& MovedAside() const { return movedAside_; }

  void OnFrameEnd() override;
  void OnSceneUnload() override { Checkpoint(); }

 private:
  explicit SettingsStore(std::filesystem::path file);
  // Reads the file without changing it, keeps it aside when it is not a readable store, and
  // opens it for writing.
  void OpenAsOwner();
  bool OpenConnection(std::string& error);
  // Keeps a file that a commit found damaged and opens a fresh one holding all the values.
  bool ReplaceDamaged(std::string why, std::string& error);
  // Tells the checkpointer how full the last commit left the log.
  void WakeCheckpointer();

  std::filesystem::path file_;
  std::filesystem::path movedAside_;
  std::unique_ptr<StoreLock> lock_;
  std::unique_ptr<StoreConnection> db_;
  std::unique_ptr<StoreCheckpointer> checkpointer_;  // while db_ writes a file
  std::function<void()> copiedHook_;
  std::function<void()> logHeldHook_;
  bool owner_ = false;
  CommitFailureLog failures_;
  StoreValues values_;
  StoreValues pending_;
};
