#include "platform/services/settings_store.h"

#include <system_error>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/scene/engine.h"
#include "platform/services/store_checkpointer.h"
#include "platform/services/store_connection.h"
#include "platform/services/store_lock.h"
#include "platform/services/store_recovery.h"

namespace {

using StoreRecovery::Reading;
using Verdict = StoreRecovery::Reading::Verdict;
using Result = StoreConnection::Result;

// Writes `pending` under the checkpointer's log lock, into `result`. A frame's commit never
// waits for that lock: false, nothing written, while the checkpointer holds it.
bool WriteUnlessHeld(StoreCheckpointer* checkpointer, StoreConnection& db,
                     const StoreValues& pending, Result& result, std::string& error) {
  const Engine* engine = Engine::Current();
  std::unique_lock<std::mutex> log;
  if (checkpointer) {
    log = checkpointer->LockLog(!(engine && engine->InFrame()));
    if (!log.owns_lock()) return false;
  }
  result = db.Write(pending, error);
  return true;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

SettingsStore::~SettingsStore() {
  Commit();
  if (owner_) failures_.Closing(pending_.size());
  // The writer closes last: SQLite copies the log back into the main file then and removes it.
  checkpointer_.reset();
  db_.reset();
  lock_.reset();
}

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::filesystem::path& file) {
  std::unique_ptr<SettingsStore> store(new SettingsStore(file));
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  store->lock_ = std::make_unique<StoreLock>(file);
  const std::string name = file.string();
  switch (store->lock_->GetState()) {
    case StoreLock::State::kHeld:
      store->OpenAsOwner();
      break;
    case StoreLock::State::kInUse: {
      Reading r = StoreRecovery::ReadShared(file);
      if (r.verdict == Verdict::kReadable) {
        store->values_ = std::move(r.values);
        Log::Warning("settings store " + name +
                     " is in use by another game: its progress is read, and nothing this game "
                     "changes is stored");
      } else {
        Log::Error("settings store " + name + " is in use by another game and cannot be read (" +
                   r.error + "): progress is kept in memory only");
      }
      break;
    }
    case StoreLock::State::kUnavailable: {
      Reading r = StoreRecovery::ReadUntouched(file);
      if (std::filesystem::exists(file, ec) && r.verdict == Verdict::kReadable) {
        store->values_ = std::move(r.values);
        Log::Error("cannot lock settings store " + name + " (" + store->lock_->Error() +
                   "): its progress is read, and nothing this game changes is stored");
      } else {
        Log::Error("cannot open settings store " + name + " (" + store->lock_->Error() +
                   "): progress is kept in memory only");
      }
      break;
    }
  }
  return store;
}

void SettingsStore::OpenAsOwner() {
  const std::string name = file_.string();
  Reading r = StoreRecovery::ReadUntouched(file_);
  if (r.verdict == Verdict::kDamaged) {
    const StoreRecovery::Kept kept = StoreRecovery::KeepAside(file_);
    if (!kept.error.empty()) {
      Log::Error(kept.error + "; settings store " + name + " cannot be used (" + r.error +
                 "): progress is kept in memory only");
      return;
    }
    movedAside_ = kept.main;
    Log::Warning("settings store " + name + " cannot be used (" + r.error + "): kept as " +
                 StoreRecovery::Names(kept) + ", starting with an empty store");
  } else {
    values_ = std::move(r.values);
  }
  owner_ = true;
  std::string error;
  if (!OpenConnection(error)) {
    failures_.Failed(error, Time::GameTime());
    return;
  }
  // Before any frame: copies back the log of a run that did not close the store, and writes
  // the header of the log, whose sync would otherwise fall in the first frame's commit.
  Checkpoint();
}

bool SettingsStore::OpenConnection(std::string& error) {
  // SQLite deletes a -wal that sits beside an empty or missing main file: a main file emptied
  // on the disk, or a kill in the middle of moving a damaged store aside, leaves one.
  if (StoreRecovery::IsOrphanLog(file_)) {
    const StoreRecovery::Kept kept = StoreRecovery::KeepAside(file_);
    if (!kept.error.empty()) {
      error = kept.error;
      return false;
    }
    movedAside_ = kept.main;
    Log::Error("settings store " + file_.string() +
               " is empty beside a log that holds progress, which SQLite would delete: kept " +
               StoreRecovery::Names(kept));
  }
  // A new file holds none of the values (a damaged one was moved aside): it gets them all,
  // never only the pending ones.
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file_, ec);
  if (ec || size == 0) pending_ = values_;
  db_ = StoreConnection::Open(file_, error);
  if (!db_) {
    error = "cannot open " + file_.string() + " for writing: " + error;
    return false;
  }
  if (!checkpointer_) {
    checkpointer_ = std::make_unique<StoreCheckpointer>(file_, kMaxLogFrames);
    checkpointer_->SetHooks({copiedHook_, logHeldHook_});
  }
  return true;
}

bool SettingsStore::ReplaceDamaged(std::string why, std::string& error) {
  // Its connections never copy the log back when they close.
  checkpointer_.reset();
  StoreConnection::CloseUntouched(std::move(db_));
  const StoreRecovery::Kept kept = StoreRecovery::KeepAside(file_);
  if (!kept.error.empty()) {
    error = why + "; " + kept.error;
    return false;
  }
  movedAside_ = kept.main;
  Log::Warning("settings store " + file_.string() + " is damaged (" + why + "): kept as " +
               StoreRecovery::Names(kept) +
               ", its progress is written from memory into a fresh file");
  return OpenConnection(error);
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
  if (engine && engine->InFrame()) return;
  Commit();
  WakeCheckpointer();
}

bool SettingsStore::Commit() {
  if (pending_.empty()) return true;
  if (!owner_) return false;
  std::string error;
  Result result = Result::kFailed;
  if (db_ || OpenConnection(error)) {
    if (!WriteUnlessHeld(checkpointer_.get(), *db_, pending_, result, error)) return false;
    if (result == Result::kDamaged && ReplaceDamaged(error, error) &&
        !WriteUnlessHeld(checkpointer_.get(), *db_, pending_, result, error))
      return false;
  }
  if (result != Result::kOk) {
    // A handle that SQLite opened read-only stays so: the next commit opens a new one, which
    // writes once the file or its folder can be written again.
    if (result == Result::kReadOnly) db_.reset();
    failures_.Failed(error, Time::GameTime());
    return false;
  }
  failures_.Succeeded();
  pending_.clear();
  return true;
}

void SettingsStore::OnFrameEnd() {
  Commit();
  WakeCheckpointer();
}

void SettingsStore::WakeCheckpointer() {
  if (db_ && checkpointer_) checkpointer_->Committed(db_->LogFrames());
}

void SettingsStore::Checkpoint() {
  if (checkpointer_) checkpointer_->Checkpoint();
}

void SettingsStore::WaitForCheckpoints() const {
  if (checkpointer_) checkpointer_->WaitUntilIdle();
}

void SettingsStore::SetCheckpointHooks(std::function<void()> copied,
                                       std::function<void()> logHeld) {
  copiedHook_ = std::move(copied);
  logHeldHook_ = std::move(logHeld);
  if (checkpointer_) checkpointer_->SetHooks({copiedHook_, logHeldHook_});
}
