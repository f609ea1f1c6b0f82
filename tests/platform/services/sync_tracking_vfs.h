#pragma once
// SQLite's own file system, watched at its syncs: while a SyncTrackingVfs lives it is SQLite's
// default, so a store opened then syncs through it. It counts the syncs (where the disk makes a
// frame wait) and keeps each file's bytes as of its last sync: what a power loss would leave
// when the disk kept nothing it was not told to.

#include <sqlite3.h>

#include <filesystem>
#include <string>

class SyncTrackingVfs {
 public:
  SyncTrackingVfs();
  ~SyncTrackingVfs();
  SyncTrackingVfs(const SyncTrackingVfs&) = delete;
  SyncTrackingVfs& operator=(const SyncTrackingVfs&) = delete;

  // Syncs (fsync or fdatasync of any file) since the start or the last Reset().
  int Syncs() const;
  void Reset();
  // The bytes of `file` at its last sync ("" when it was never synced).
  std::string SyncedBytes(const std::filesystem::path& file) const;

 private:
  sqlite3_vfs vfs_{};
  sqlite3_vfs* real_ = nullptr;
};
