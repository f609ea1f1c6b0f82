#include "platform/services/settings_store.h"

#include <sqlite3.h>

#include <chrono>
#include <limits>
#include <system_error>

#include "platform/core/log.h"
#include "platform/scene/engine.h"

struct SettingsStore::Db {
  sqlite3* handle = nullptr;
  sqlite3_stmt* upsert = nullptr;
};

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)";

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db);
  sqlite3_free(message);
  return false;
}

bool HasSettingsTable(sqlite3* db) {
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'settings'",
                         -1, &q, nullptr) != SQLITE_OK)
    return false;
  const bool found = sqlite3_step(q) == SQLITE_ROW;
  sqlite3_finalize(q);
  return found;
}

// A free name beside `file` for keeping an unreadable store: never overwrites an earlier one.
std::filesystem::path AsideName(const std::filesystem::path& file) {
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  for (int n = 0;; ++n) {
    std::filesystem::path candidate = file;
    std::string suffix = ".unreadable-";
    suffix.append(std::to_string(stamp));
    if (n > 0) suffix.append("-").append(std::to_string(n));
    candidate += suffix;
    std::error_code ec;
    if (!std::filesystem::exists(candidate, ec)) return candidate;
  }
}

// Moves the file and its journal companions aside; returns the new name (empty on failure).
std::filesystem::path MoveAside(const std::filesystem::path& file) {
  const std::filesystem::path target = AsideName(file);
  std::error_code ec;
  std::filesystem::rename(file, target, ec);
  if (ec) {
    Log::Error("cannot move unreadable store " + file.string() + " aside: " + ec.message());
    return {};
  }
  for (const char* suffix : {"-wal", "-shm", "-journal"}) {
    std::filesystem::path companion = file;
    companion += suffix;
    if (!std::filesystem::exists(companion, ec)) continue;
    std::filesystem::path moved = target;
    moved += suffix;
    std::filesystem::rename(companion, moved, ec);
  }
  return target;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

SettingsStore::~SettingsStore() {
  Commit();
  CloseFile();
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::filesystem::path& file) {
  std::unique_ptr<SettingsStore> store(new SettingsStore(file));
  std::string error;
  if (store->OpenFile(error)) return store;

  std::error_code ec;
  if (std::filesystem::exists(file, ec)) {
    store->movedAside_ = MoveAside(file);
    if (!store->movedAside_.empty()) {
      Log::Warning("settings store " + file.string() + " is unreadable (" + error + "): kept as " +
                   store->movedAside_.string() + ", starting with an empty store");
      if (store->OpenFile(error)) return store;
    }
  }
  Log::Error("cannot open settings store " + file.string() + " (" + error +
             "): progress is kept in memory only");
  return store;
}

bool SettingsStore::OpenFile(std::string& error) {
  CloseFile();
  values_.clear();
  auto db = std::make_unique<Db>();
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  int rc = sqlite3_open_v2(file_.string().c_str(), &db->handle,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](std::string what) {
    error = std::move(what);
    values_.clear();
    if (db->upsert) sqlite3_finalize(db->upsert);
    sqlite3_close(db->handle);
    return false;
  };
  if (rc != SQLITE_OK) return fail(db->handle ? sqlite3_errmsg(db->handle) : sqlite3_errstr(rc));
  sqlite3_busy_timeout(db->handle, 100);

  // The integrity check reads every page: a damaged file is found now, not mid-game.
  sqlite3_stmt* check = nullptr;
  if (sqlite3_prepare_v2(db->handle, "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
    return fail(sqlite3_errmsg(db->handle));
  std::string verdict;
  if (sqlite3_step(check) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(check, 0);
    verdict = text ? reinterpret_cast<const char*>(text) : "";
  } else {
    verdict = sqlite3_errmsg(db->handle);
  }
  sqlite3_finalize(check);
  if (verdict != "ok") return fail(verdict);

  // Rows are checked before anything writes to the file, so a rejected file is kept as it was.
  sqlite3_stmt* read = nullptr;
  if (HasSettingsTable(db->handle) &&
      sqlite3_prepare_v2(db->handle, "SELECT key, value FROM settings", -1, &read, nullptr) !=
          SQLITE_OK)
    return fail(sqlite3_errmsg(db->handle));
  rc = SQLITE_DONE;
  while (read && (rc = sqlite3_step(read)) == SQLITE_ROW) {
    const unsigned char* key = sqlite3_column_text(read, 0);
    const sqlite3_int64 value = sqlite3_column_int64(read, 1);
    if (!key || sqlite3_column_type(read, 1) != SQLITE_INTEGER ||
        value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
      sqlite3_finalize(read);
      return fail("a row that is not a key with a 32-bit integer value");
    }
    values_[reinterpret_cast<const char*>(key)] = static_cast<std::int32_t>(value);
  }
  sqlite3_finalize(read);
  if (rc != SQLITE_DONE) return fail(sqlite3_errmsg(db->handle));

  if (!Exec(db->handle, "PRAGMA journal_mode=WAL", error) ||
      !Exec(db->handle, "PRAGMA synchronous=NORMAL", error) || !Exec(db->handle, kSchema, error))
    return fail(error);

  if (sqlite3_prepare_v2(db->handle,
                         "INSERT INTO settings(key, value) VALUES(?1, ?2) "
                         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                         -1, &db->upsert, nullptr) != SQLITE_OK)
    return fail(sqlite3_errmsg(db->handle));
  db_ = db.release();
  return true;
}

void SettingsStore::CloseFile() {
  if (!db_) return;
  sqlite3_finalize(db_->upsert);
  sqlite3_close(db_->handle);
  delete db_;
  db_ = nullptr;
}

SettingsStore* SettingsStore::Current() {
  Engine* engine = Engine::Current();
  return engine ? engine->Module<SettingsStore>() : nullptr;
}

std::int32_t SettingsStore::Get(std::string_view key, std::int32_t defaultValue) const {
  auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

bool SettingsStore::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void SettingsStore::Set(std::string_view key, std::int32_t value) {
  auto it = values_.find(key);
  if (it == values_.end()) it = values_.emplace(std::string(key), value).first;
  it->second = value;
  auto pending = pending_.find(key);
  if (pending == pending_.end())
    pending_.emplace(std::string(key), value);
  else
    pending->second = value;
  Engine* engine = Engine::Current();
  if (!engine || !engine->InFrame()) Commit();
}

bool SettingsStore::Commit() {
  if (pending_.empty()) return true;
  if (!db_) return false;
  std::string error;
  if (!Exec(db_->handle, "BEGIN IMMEDIATE", error)) {
    Log::Error("settings store commit failed, will retry: " + error);
    return false;
  }
  for (const auto& [key, value] : pending_) {
    sqlite3_bind_text(db_->upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(db_->upsert, 2, value);
    const int rc = sqlite3_step(db_->upsert);
    sqlite3_reset(db_->upsert);
    if (rc != SQLITE_DONE) {
      error = sqlite3_errmsg(db_->handle);
      std::string ignored;
      Exec(db_->handle, "ROLLBACK", ignored);
      Log::Error("settings store commit failed, will retry: " + error);
      return false;
    }
  }
  if (!Exec(db_->handle, "COMMIT", error)) {
    std::string ignored;
    Exec(db_->handle, "ROLLBACK", ignored);
    Log::Error("settings store commit failed, will retry: " + error);
    return false;
  }
  pending_.clear();
  return true;
}
