#pragma once
// The writing connection of a progress store: one SQLite handle on the file, in WAL mode with
// synchronous NORMAL, that commits batches of values in one transaction each.
//
// A commit only appends to the -wal: SQLite's automatic checkpoints are off, since copying the
// log back into the main file costs two syncs of the disk (milliseconds on a phone) and would
// land inside a frame. The store checkpoints at points of its choosing instead.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/services/store_values.h"

struct sqlite3;
struct sqlite3_stmt;

class StoreConnection {
 public:
  enum class Result {
    kOk,
    kFailed,    // nothing was written; the same write may succeed later
    kReadOnly,  // nothing was written: the handle cannot write, a new one may (permissions)
    kDamaged    // SQLite found the file damaged: no write to it will ever succeed
  };

  // Opens (or creates) `file` for writing; nullptr with `error` when it cannot.
  static std::unique_ptr<StoreConnection> Open(const std::filesystem::path& file,
                                               std::string& error);
  // Closes the handle; SQLite copies the -wal back into the main file and removes it.
  ~StoreConnection();
  StoreConnection(const StoreConnection&) = delete;
  StoreConnection& operator=(const StoreConnection&) = delete;

  // Opens `file` for writing and writes one value to it: SQLite's result code (SQLITE_OK when
  // both worked, else with `error` said). For a copy of a store, which it changes.
  static int TryWrite(const std::filesystem::path& file, std::string& error);

  // Writes `batch` in one transaction: all of it or, with `error` said, none of it.
  Result Write(const StoreValues& batch, std::string& error);

  // Frames in the -wal since it last started over.
  int LogFrames() const { return logFrames_; }

  // Copies the -wal back into the main file without waiting for anyone (a passive checkpoint)
  // and, when all of it was copied, starts the -wal over at once with a write of its own: the
  // first write into a restarted -wal syncs its header, and that sync belongs here, not in
  // the next commit.
  Result Checkpoint(std::string& error);

  // Closes the handle leaving the main file, its -wal and -shm exactly as they are: for a
  // damaged file that is kept as it was.
  static void CloseUntouched(std::unique_ptr<StoreConnection> connection);

 private:
  StoreConnection() = default;
  int Connect(const std::filesystem::path& file);
  int WriteBatch(const StoreValues& batch);
  static int OnLogWritten(void* self, sqlite3* db, const char* name, int frames);
  Result Fail(int rc, std::string& error) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  int logFrames_ = 0;
};
