#pragma once
// Store files made with SQLite directly, as the store's tests need them: what a killed game
// leaves, what a reader of the main file alone sees, and the bytes of a file and its companions.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/test_world.h"

namespace StoreFiles {

using Rows = std::map<std::string, int>;

inline std::filesystem::path With(const std::filesystem::path& file, const char* suffix) {
  std::filesystem::path p = file;
  p += suffix;
  return p;
}

inline bool Exists(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::exists(file, ec);
}

// A store's main file, -wal and -shm as bytes ("" for a file that is not there).
struct Snapshot {
  std::string main, wal, shm;
  bool operator==(const Snapshot&) const = default;
};

inline Snapshot Read(const std::filesystem::path& file) {
  return {ReadBytes(file), ReadBytes(With(file, "-wal")), ReadBytes(With(file, "-shm"))};
}

inline void Write(const std::filesystem::path& file, const Snapshot& s) {
  WriteBytes(file, s.main);
  WriteBytes(With(file, "-wal"), s.wal);
  WriteBytes(With(file, "-shm"), s.shm);
}

inline void Exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << (message ? message : "?");
    sqlite3_free(message);
  }
}

inline std::string Upserts(const Rows& rows) {
  std::string sql;
  for (const auto& [key, value] : rows)
    sql += "INSERT INTO settings VALUES('" + key + "', " + std::to_string(value) +
           ") ON CONFLICT(key) DO UPDATE SET value = excluded.value;";
  return sql;
}

// The files of a store whose game was killed: `inMain` already copied back into the main
// file, `inLog` only in the -wal, and the -shm as the game left it. Made in `scratch`.
inline Snapshot Killed(const std::filesystem::path& scratch, const Rows& inMain,
                       const Rows& inLog) {
  const std::filesystem::path file = scratch / "killed.db";
  std::filesystem::create_directories(scratch);
  sqlite3* db = nullptr;
  sqlite3_open(file.string().c_str(), &db);
  Exec(db,
       "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE settings(key TEXT "
       "PRIMARY KEY NOT NULL, value INTEGER NOT NULL);" +
           Upserts(inMain) + "PRAGMA wal_checkpoint(TRUNCATE);" + Upserts(inLog));
  Snapshot s = Read(file);  // taken while the game still has the files open
  sqlite3_close(db);
  return s;
}

// The rows of the main file read alone, without its -wal: what has been copied back.
inline Rows MainFileAlone(const std::filesystem::path& file) {
  Rows rows;
  sqlite3* db = nullptr;
  const std::string uri = "file:" + file.string() + "?immutable=1";
  if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &q, nullptr) == SQLITE_OK)
      while (sqlite3_step(q) == SQLITE_ROW)
        rows[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))] = sqlite3_column_int(q, 1);
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return rows;
}

// Opens a copy of `file` and its -wal made in `scratch`, so that reading changes nothing.
inline sqlite3* OpenCopy(const std::filesystem::path& file, const std::filesystem::path& scratch) {
  std::filesystem::create_directories(scratch);
  const std::filesystem::path copy = scratch / "copy.db";
  std::error_code ec;
  std::filesystem::remove(With(copy, "-shm"), ec);
  Write(copy, {ReadBytes(file), ReadBytes(With(file, "-wal")), ""});
  std::filesystem::remove(With(copy, "-shm"), ec);
  sqlite3* db = nullptr;
  if (sqlite3_open(copy.string().c_str(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

// SQLite's own verdict on a file with its -wal.
inline std::string IntegrityOf(const std::filesystem::path& file,
                               const std::filesystem::path& scratch) {
  sqlite3* db = OpenCopy(file, scratch);
  if (!db) return "cannot open";
  std::string verdict;
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK &&
      sqlite3_step(q) == SQLITE_ROW)
    verdict = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
  else
    verdict = sqlite3_errmsg(db);
  sqlite3_finalize(q);
  sqlite3_close(db);
  return verdict;
}

// The rows of a file with its -wal (none when it has no table).
inline Rows ReadAll(const std::filesystem::path& file, const std::filesystem::path& scratch) {
  Rows rows;
  sqlite3* db = OpenCopy(file, scratch);
  sqlite3_stmt* q = nullptr;
  if (db && sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &q, nullptr) == SQLITE_OK)
    while (sqlite3_step(q) == SQLITE_ROW)
      rows[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))] = sqlite3_column_int(q, 1);
  sqlite3_finalize(q);
  sqlite3_close(db);
  return rows;
}

}  // namespace StoreFiles
