#include "platform/services/store_recovery.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <limits>
#include <system_error>

#include "platform/services/store_connection.h"

namespace StoreRecovery {
namespace {

using Verdict = Reading::Verdict;

std::uintmax_t SizeOrZero(const std::filesystem::path& file) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  return ec ? 0 : size;
}

bool Exists(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::exists(file, ec);
}

// An SQLite URI naming `file`, with every byte outside the unreserved set escaped.
std::string Uri(const std::filesystem::path& file, const char* query) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : file.string()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri.push_back(static_cast<char>(c));
    } else {
      uri.push_back('%');
      uri.push_back(kHex[c >> 4]);
      uri.push_back(kHex[c & 15]);
    }
  }
  return uri.append("?").append(query);
}

// A store file that is not there yet: a store without a key.
Reading EmptyStore() {
  Reading r;
  r.verdict = Verdict::kReadable;
  return r;
}

// Whatever SQLite's error (damage, a header or schema it does not support, no permission),
// a file it cannot read holds no progress the store can use.
Reading Failure(sqlite3* db, int rc) {
  Reading r;
  r.verdict = Verdict::kDamaged;
  r.error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  r.noRoom = (rc & 0xff) == SQLITE_FULL;
  return r;
}

bool HasSettingsTable(sqlite3* db, int& rc) {
  sqlite3_stmt* q = nullptr;
  rc = sqlite3_prepare_v2(db,
                          "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'settings'",
                          -1, &q, nullptr);
  if (rc != SQLITE_OK) return false;
  rc = sqlite3_step(q);
  sqlite3_finalize(q);
  const bool found = rc == SQLITE_ROW;
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
  return found;
}

// Checks every page of an open store and reads its rows.
Reading ReadOpen(sqlite3* db) {
  sqlite3_stmt* check = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
  if (rc != SQLITE_OK) return Failure(db, rc);
  rc = sqlite3_step(check);
  std::string verdict;
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(check, 0);
    verdict = text ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(check);
  if (rc != SQLITE_ROW) return Failure(db, rc);
  Reading r;
  if (verdict != "ok") {
    r.verdict = Verdict::kDamaged;
    r.error = verdict;
    return r;
  }

  if (!HasSettingsTable(db, rc)) return rc == SQLITE_OK ? EmptyStore() : Failure(db, rc);
  sqlite3_stmt* read = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &read, nullptr);
  if (rc != SQLITE_OK) return Failure(db, rc);
  while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
    const unsigned char* key = sqlite3_column_text(read, 0);
    const sqlite3_int64 value = sqlite3_column_int64(read, 1);
    if (!key || sqlite3_column_type(read, 1) != SQLITE_INTEGER ||
        value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
      sqlite3_finalize(read);
      r.verdict = Verdict::kDamaged;
      r.error = "a row that is not a key with a 32-bit integer value";
      r.values.clear();
      return r;
    }
    r.values[reinterpret_cast<const char*>(key)] = static_cast<std::int32_t>(value);
  }
  sqlite3_finalize(read);
  if (rc != SQLITE_DONE) return Failure(db, rc);
  r.verdict = Verdict::kReadable;
  return r;
}

// Opens `name` read-only, never copying its -wal back when it closes, and reads it.
Reading ReadFile(const std::string& name, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | flags, nullptr);
  Reading r;
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    r = ReadOpen(db);
  } else {
    r = Failure(db, rc);
  }
  sqlite3_close(db);
  return r;
}

void RemoveScratch(const std::filesystem::path& scratch) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"})
    std::filesystem::remove(Companion(scratch, suffix), ec);
}

// Copies `from` to `to` that this process may write, whatever the permissions of `from`.
bool CopyWritable(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::copy_file(from, to, ec);
  if (!ec)
    std::filesystem::permissions(
        to, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::add, ec);
  return !ec;
}

// Reads the copy `scratch`, then opens it as the store's writing connection does and writes
// a value to it.
Reading ReadAndWriteCopy(const std::filesystem::path& scratch) {
  Reading r = ReadFile(scratch.string(), 0);
  if (r.verdict != Verdict::kReadable) return r;
  std::string error;
  const int rc = StoreConnection::TryWrite(scratch, error);
  if (rc != SQLITE_OK) {
    r = Failure(nullptr, rc);
    r.error = "the store cannot write it: " + error;
  }
  return r;
}

// A free name beside `store` for keeping it: never the name of an earlier kept store.
std::filesystem::path AsideName(const std::filesystem::path& store) {
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  for (int n = 0;; ++n) {
    std::string suffix = ".unreadable-" + std::to_string(stamp);
    if (n > 0) suffix.append("-").append(std::to_string(n));
    const std::filesystem::path candidate = Companion(store, suffix.c_str());
    bool taken = false;
    for (const char* companion : {"", "-wal", "-shm", "-journal"})
      taken = taken || Exists(Companion(candidate, companion));
    if (!taken) return candidate;
  }
}

}  // namespace

std::filesystem::path Companion(const std::filesystem::path& store, const char* suffix) {
  std::filesystem::path file = store;
  file += suffix;
  return file;
}

Reading ReadUntouched(const std::filesystem::path& store) {
  if (!Exists(store)) return EmptyStore();
  const std::filesystem::path log = Companion(store, "-wal");
  const bool liveLog = SizeOrZero(log) > 0;
  // SQLite reads a -wal with its main file only through a -shm it rebuilds, and writes only
  // to files it may change: it works on a copy of the two (never of the -shm).
  const std::filesystem::path scratch = Companion(store, ".check");
  RemoveScratch(scratch);
  const bool copied =
      CopyWritable(store, scratch) && (!liveLog || CopyWritable(log, Companion(scratch, "-wal")));
  Reading r;
  if (copied) r = ReadAndWriteCopy(scratch);
  // Without a copy, or without room on the disk for the copy's own -wal and -shm, the file is
  // read where it is and not tried for writing (the store could not write there either): the
  // main file alone when the -wal is empty, as immutable (SQLite takes no lock and opens no
  // -wal or -shm), otherwise through SQLite's locking.
  if (!copied || r.noRoom)
    r = liveLog ? ReadShared(store) : ReadFile(Uri(store, "immutable=1"), SQLITE_OPEN_URI);
  RemoveScratch(scratch);
  r.liveLog = liveLog;
  return r;
}

Reading ReadShared(const std::filesystem::path& store) {
  if (!Exists(store)) return EmptyStore();
  return ReadFile(store.string(), 0);
}

bool IsOrphanLog(const std::filesystem::path& store) {
  return SizeOrZero(store) == 0 && SizeOrZero(Companion(store, "-wal")) > 0;
}

Kept KeepAside(const std::filesystem::path& store) {
  Kept kept;
  kept.main = AsideName(store);
  // The main file first: a kill between two moves leaves a -wal beside no main file, which
  // the next start keeps too, never a main file opened without its -wal.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const std::filesystem::path from = Companion(store, suffix);
    if (!Exists(from)) continue;
    const std::filesystem::path to = Companion(kept.main, suffix);
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    if (ec) {
      kept.error = "cannot move " + from.string() + " aside: " + ec.message();
      return kept;
    }
    kept.files.push_back(to);
  }
  return kept;
}

std::string Names(const Kept& kept) {
  std::string names;
  for (std::size_t i = 0; i < kept.files.size(); ++i) {
    if (i > 0) names += i + 1 == kept.files.size() ? " and " : ", ";
    names += kept.files[i].string();
  }
  return names.empty() ? kept.main.string() : names;
}

}  // namespace StoreRecovery
