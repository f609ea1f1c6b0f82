/*
 * Copies a store's main file and -wal into an emptied directory, lets SQLite recover the copy, and
 * collects its verdict and rows. SQLite's failures come back as text in the integrity field; a
 * failed copy or directory creation throws.
 */
#include "tests/platform/services/store_inspect.h"

#include <sqlite3.h>

StoreContents InspectCopy(const std::filesystem::path& file, const std::filesystem::path& scratch) {
  StoreContents c;
  std::error_code ec;
  // copy_file does not overwrite, so a copy left by an earlier call would make it throw.
  std::filesystem::remove_all(scratch, ec);
  std::filesystem::create_directories(scratch);
  const auto copy = scratch / "copy.db";
  // The -shm stays behind: SQLite rebuilds that index from the copied -wal.
  for (const char* suffix : {"", "-wal"}) {
    std::filesystem::path from = file;
    from += suffix;
    std::filesystem::path to = copy;
    to += suffix;
    if (std::filesystem::exists(from, ec)) std::filesystem::copy_file(from, to);
  }
  // A helper killed before it created the file leaves nothing: an empty store.
  if (!std::filesystem::exists(copy, ec)) {
    c.integrity = "ok";
    return c;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(copy.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    c.integrity = "cannot open: " + std::string(db ? sqlite3_errmsg(db) : "no handle");
    // A failed open can still leave a handle to release; closing null does nothing.
    sqlite3_close(db);
    return c;
  }
  sqlite3_stmt* q = nullptr;
  // Only the first row is kept: "ok", or the first problem found.
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK &&
      sqlite3_step(q) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(q, 0);
    c.integrity = text ? reinterpret_cast<const char*>(text) : "";
  } else {
    c.integrity = sqlite3_errmsg(db);
  }
  sqlite3_finalize(q);
  q = nullptr;
  // A helper killed before it made the table leaves none: an empty store.
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &q, nullptr) == SQLITE_OK) {
    while (sqlite3_step(q) == SQLITE_ROW)
      c.values[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))] =
          sqlite3_column_int64(q, 1);
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  return c;
}
