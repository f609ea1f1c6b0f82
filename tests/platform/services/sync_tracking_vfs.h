#pragma once
// SQLite's own file system, watched at its syncs and sleeps: while a SyncTrackingVfs lives it is
// SQLite's default, so a store opened then goes through it. It counts the syncs (where the disk
// makes a thread wait) and the sleeps (where SQLite waits for a lock) of each thread, keeps each
// file's bytes as of its last sync (what a power loss would leave when the disk kept nothing it
// was not told to), and can make the disk full for some files.

#include <sqlite3.h>

#include <filesystem>
#include <string>

class SyncTrackingVfs {
 public:
  SyncTrackingVfs();
  ~SyncTrackingVfs();
  SyncTrackingVfs(const SyncTrackingVfs&) = delete;
  SyncTrackingVfs& operator=(const SyncTrackingVfs&) = delete;

  // Syncs (fsync or fdatasync of any file) since the start or the last Reset(): of every
  // thread, or of the calling one.
  int Syncs() const;
  int SyncsOnThisThread() const;
  // SQLite's sleeps on the calling thread since the start or the last Reset().
  int SleepsOnThisThread() const;
  void Reset();
  // The bytes of `file` at its last sync ("" when it was never synced).
  std::string SyncedBytes(const std::filesystem::path& file) const;
  // From now on a write to a file whose name holds `part` fails as on a full disk.
  void FillDiskFor(const std::string& part);

 private:
  sqlite3_vfs vfs_{};
  sqlite3_vfs* real_ = nullptr;
};
