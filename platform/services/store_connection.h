#pragma once
// A connection of a progress store: one SQLite handle on the file, in WAL mode with
// synchronous NORMAL. The writer commits batches of values in one transaction each; the
// checkpointer's connections copy the log back into the main file and start it over.
//
// A commit only appends to the -wal: SQLite's automatic checkpoints are off, since copying the
// log back into the main file costs two syncs of the disk (milliseconds on a phone) and would
// land inside a frame. No connection waits for a lock (SQLite's busy timeout is 0): one that
// finds the writer lock taken fails at once.

#include <filesystem>
#include <functional>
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
  enum class Role {
    kWriter,       // makes the file a store (WAL mode, its table) and writes batches
    kCheckpointer  // copies the log back and starts it over; never checkpoints at its close
  };

  // Opens (or creates) `file` for writing; nullptr with `error` when it cannot.
  static std::unique_ptr<StoreConnection> Open(const std::filesystem::path& file,
                                               std::string& error, Role role = Role::kWriter);
  // Closes the handle; the last connection to close copies the -wal back into the main file
  // and removes it (never a checkpointer's).
  ~StoreConnection();
  StoreConnection(const StoreConnection&) = delete;
  StoreConnection& operator=(const StoreConnection&) = delete;

  // Opens `file` for writing and writes one value to it: SQLite's result code (SQLITE_OK when
  // both worked, else with `error` said). For a copy of a store, which it changes.
  static int TryWrite(const std::filesystem::path& file, std::string& error);

  // Writes `batch` in one transaction: all of it or, with `error` said, none of it.
  Result Write(const StoreValues& batch, std::string& error);

  // Frames in the -wal as of this connection's last write or copy.
  int LogFrames() const { return logFrames_; }

  // Copies the -wal back into the main file without waiting for anyone (a passive checkpoint,
  // which never takes SQLite's writer lock; it syncs the -wal and the main file when it copies
  // anything): `copied` of the `inLog` frames the -wal holds, all of them unless a reader
  // still needs older ones.
  Result CopyBack(int& inLog, int& copied, std::string& error);

  // The restart write: rewrites the header page as it is (its user version, unchanged), the
  // smallest write there is. Into a -wal that is all copied back it starts the -wal over and
  // syncs its new header (into an empty one it writes the first header). `whileHeld` runs
  // while it holds SQLite's writer lock, before it writes (tests).
  Result RestartLog(std::string& error, const std::function<void()>& whileHeld);

  // A read transaction held until ReleaseSnapshot(). Begun while the -wal holds frames not yet
  // copied back, it keeps any other connection from starting the -wal over (a writer that
  // would restart it appends instead) and any copy from going past its frames.
  Result HoldSnapshot(std::string& error);
  void ReleaseSnapshot();

  // Closes the handle leaving the main file, its -wal and -shm exactly as they are: for a
  // damaged file that is kept as it was.
  static void CloseUntouched(std::unique_ptr<StoreConnection> connection);

 private:
  StoreConnection() = default;
  int Connect(const std::filesystem::path& file, Role role);
  int WriteBatch(const StoreValues& batch);
  static int OnLogWritten(void* self, sqlite3* db, const char* name, int frames);
  Result Fail(int rc, std::string& error) const;

  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  int logFrames_ = 0;
};
