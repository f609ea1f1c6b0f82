#pragma once
// The persistent key-to-integer store of the game's progress, on a SQLite file.
//
// Reads come from memory. Inside a frame the sets are collected and committed together in one
// transaction when the frame ends (the engine module hook), so every action of the game is
// stored whole or not at all and a kill loses at most the frame it hit. Outside a frame a set
// commits before it returns.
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
// Commits only append to SQLite's log (the -wal) and never wait for the disk; copying the log
// back into the main file (a checkpoint) costs syncs, so it happens at open after a kill, at
// scene loads, when the app pauses or closes, and after a commit (at the end of its frame)
// that left kMaxLogFrames or more in the log.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/engine_module.h"
#include "platform/services/commit_failure_log.h"
#include "platform/services/store_values.h"

class StoreConnection;
class StoreLock;

class SettingsStore final : public EngineModule {
 public:
  // Name of the store file inside the data dir.
  static constexpr const char* kFileName = "settings.db";
  // Pages the log may hold before a frame's end checkpoints it: 8 MB with the store's 4 KB
  // pages, about 2,000 commits. The sync of the log inside a checkpoint grows with it (about
  // 12 ms here for a full log), so a bound this size costs one long frame every 2,000 commits
  // of a session without scene loads, well under one frame in a thousand.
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
  bool Commit();
  bool HasPending() const { return !pending_.empty(); }
  // Copies the log back into the main file and starts it over, out of any frame's commit: the
  // store does it at scene loads and when the log fills; the front end calls it when the app
  // pauses.
  void Checkpoint();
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
  // Checkpoints when the last commit left kMaxLogFrames or more in the log.
  void CheckpointIfFull();

  std::filesystem::path file_;
  std::filesystem::path movedAside_;
  std::unique_ptr<StoreLock> lock_;
  std::unique_ptr<StoreConnection> db_;
  bool owner_ = false;
  int nextCheckpoint_ = kMaxLogFrames;
  CommitFailureLog failures_;
  StoreValues values_;
  StoreValues pending_;
};
