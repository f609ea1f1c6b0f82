#pragma once
// SQLite's own file system with a count of the syncs it asks for: while a CountingVfs lives it
// is SQLite's default, so a store opened then syncs through it. Shows where the disk waits.

#include <sqlite3.h>

class CountingVfs {
 public:
  CountingVfs();
  ~CountingVfs();
  CountingVfs(const CountingVfs&) = delete;
  CountingVfs& operator=(const CountingVfs&) = delete;

  // Syncs (fsync or fdatasync of any file) since the start or the last Reset().
  int Syncs() const;
  void Reset();

 private:
  sqlite3_vfs vfs_{};
  sqlite3_vfs* real_ = nullptr;
};
