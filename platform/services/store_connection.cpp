/*
 * Runs one SQLite handle from opening to closing. Connect prepares it for its role, writes go
 * through one prepared upsert inside an explicit transaction, and Fail turns SQLite's codes into a
 * Result. WriteBatch returns the raw code and may leave its transaction open: Write rolls it back,
 * while TryWrite leaves that to the closing of its handle. The frame count is shared state, set by
 * the commit hook and by CopyBack.
 */
#include "platform/services/store_connection.h"

#include <sqlite3.h>

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";

// The low byte of an extended result code is its primary code: SQLITE_CORRUPT_VTAB is 267, and 267
// & 0xff is 11, SQLITE_CORRUPT.
bool IsDamage(int rc) {
  return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

int Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

}  // namespace

int StoreConnection::Connect(const std::filesystem::path& file, Role role) {
  // A failed open usually still yields a handle, which carries the error message and must be
  // closed, so db_ is kept and the destructor closes it.
  int rc = sqlite3_open_v2(file.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                           nullptr);
  if (rc != SQLITE_OK) return rc;
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 0);
  // A checkpointer closes while the writer is open, or after a damaged file was closed
  // untouched: either way it must not copy the -wal back.
  if (role == Role::kCheckpointer)
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  rc = Exec(db_, "PRAGMA journal_mode=WAL");
  // Automatic checkpoints off first: they work through the same hook, which is then ours.
  if (rc == SQLITE_OK) rc = Exec(db_, "PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0");
  if (rc == SQLITE_OK && role == Role::kWriter) rc = Exec(db_, kSchema);
  // Preparing looks the table up, so the schema has to be in place first.
  if (rc == SQLITE_OK && role == Role::kWriter)
    rc = sqlite3_prepare_v2(db_,
                            "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                            "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                            -1, &upsert_, nullptr);
  // SQLite keeps `this` as a bare pointer, so the object must stay at its address while the handle
  // is open; with copying deleted it cannot be moved either.
  if (rc == SQLITE_OK) sqlite3_wal_hook(db_, &StoreConnection::OnLogWritten, this);
  return rc;
}

std::unique_ptr<StoreConnection> StoreConnection::Open(const std::filesystem::path& file,
                                                       std::string& error, Role role) {
  std::unique_ptr<StoreConnection> c(new StoreConnection());
  const int rc = c->Connect(file, role);
  if (rc == SQLITE_OK) return c;
  // The message belongs to the handle, so it is copied out before `c` is destroyed. With no handle
  // at all, only the code's general text is left.
  error = c->db_ ? sqlite3_errmsg(c->db_) : sqlite3_errstr(rc);
  return nullptr;
}

int StoreConnection::TryWrite(const std::filesystem::path& file, std::string& error) {
  StoreConnection c;
  int rc = c.Connect(file, Role::kWriter);
  if (rc == SQLITE_OK) rc = c.WriteBatch({{"store.trial", 0}});
  if (rc != SQLITE_OK) error = c.db_ ? sqlite3_errmsg(c.db_) : sqlite3_errstr(rc);
  return rc;
}

StoreConnection::~StoreConnection() {
  // The statement goes first: sqlite3_close refuses with SQLITE_BUSY while a prepared statement is
  // alive. Both calls accept null, so a half-finished Connect is cleaned up here too.
  sqlite3_finalize(upsert_);
  sqlite3_close(db_);
}

// Taking the pointer by value ends the connection with this call, after the flag is set; a null
// one is accepted.
void StoreConnection::CloseUntouched(std::unique_ptr<StoreConnection> connection) {
  if (connection && connection->db_)
    sqlite3_db_config(connection->db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

// SQLite calls this after a commit to the log. `frames` is the total in the log, not the number
// just added, so it replaces the old count. Another return code would surface as an error of the
// statement that committed.
int StoreConnection::OnLogWritten(void* self, sqlite3*, const char*, int frames) {
  static_cast<StoreConnection*>(self)->logFrames_ = frames;
  return SQLITE_OK;
}

StoreConnection::Result StoreConnection::Fail(int rc, std::string& error) const {
  error = sqlite3_errmsg(db_);
  if (IsDamage(rc)) return Result::kDamaged;
  return (rc & 0xff) == SQLITE_READONLY ? Result::kReadOnly : Result::kFailed;
}

int StoreConnection::WriteBatch(const StoreValues& batch) {
  // IMMEDIATE takes the writer lock before the first row, so a competing writer makes the batch
  // fail here and not halfway through.
  int rc = Exec(db_, "BEGIN IMMEDIATE");
  if (rc != SQLITE_OK) return rc;
  for (const auto& [key, value] : batch) {
    // SQLITE_STATIC makes no copy of the key: its bytes belong to `batch`, which outlives the
    // step.
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert_, 2, value);
    rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    // A finished upsert reports SQLITE_DONE, which becomes SQLITE_OK below so that the last row,
    // or an empty batch, leads to COMMIT.
    if (rc != SQLITE_DONE) break;
    rc = SQLITE_OK;
  }
  if (rc == SQLITE_OK) rc = Exec(db_, "COMMIT");
  return rc;
}

StoreConnection::Result StoreConnection::Write(const StoreValues& batch, std::string& error) {
  const int rc = WriteBatch(batch);
  if (rc == SQLITE_OK) return Result::kOk;
  const Result result = Fail(rc, error);  // before the rollback replaces the message
  // Autocommit is on when BEGIN failed or SQLite has already rolled back by itself; a ROLLBACK
  // would then be an error.
  if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
  return result;
}

StoreConnection::Result StoreConnection::CopyBack(int& inLog, int& copied, std::string& error) {
  inLog = 0;
  copied = 0;
  const int rc =
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &inLog, &copied);
  if (rc != SQLITE_OK) return Fail(rc, error);
  // Copying does not shorten the log. With 40 frames and a reader that still needs the state at
  // frame 25, `copied` can be 25 while this count is 40, and the result is still kOk.
  logFrames_ = inLog;
  return Result::kOk;
}

StoreConnection::Result StoreConnection::RestartLog(std::string& error,
                                                    const std::function<void()>& whileHeld) {
  // The version is read under the writer lock, so no other connection can change it before it is
  // written back.
  int rc = Exec(db_, "BEGIN IMMEDIATE");
  sqlite3_stmt* q = nullptr;
  if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &q, nullptr);
  int version = 0;
  if (rc == SQLITE_OK && (rc = sqlite3_step(q)) == SQLITE_ROW) {
    version = sqlite3_column_int(q, 0);
    rc = SQLITE_OK;
  }
  sqlite3_finalize(q);
  if (rc == SQLITE_OK && whileHeld) whileHeld();
  if (rc == SQLITE_OK) rc = Exec(db_, ("PRAGMA user_version=" + std::to_string(version)).c_str());
  // The commit hook updates the frame count: after 40 frames, all copied and with no reader on
  // them, it reports 1 and not 41.
  if (rc == SQLITE_OK) rc = Exec(db_, "COMMIT");
  if (rc == SQLITE_OK) return Result::kOk;
  const Result result = Fail(rc, error);
  if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
  return result;
}

StoreConnection::Result StoreConnection::HoldSnapshot(std::string& error) {
  // A read inside an open transaction starts the snapshot, which lasts until the end.
  int rc = Exec(db_, "BEGIN");
  if (rc == SQLITE_OK) rc = Exec(db_, "PRAGMA user_version");
  if (rc == SQLITE_OK) return Result::kOk;
  const Result result = Fail(rc, error);
  ReleaseSnapshot();
  return result;
}

void StoreConnection::ReleaseSnapshot() {
  // Without an open transaction this does nothing, so it also serves a HoldSnapshot whose BEGIN
  // failed.
  if (!sqlite3_get_autocommit(db_)) Exec(db_, "COMMIT");
}
