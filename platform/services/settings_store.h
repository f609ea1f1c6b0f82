#pragma once
// The persistent key-to-integer store of the game's progress, on a SQLite file.
//
// Reads come from memory. Inside a frame the sets are collected and committed together in one
// transaction when the frame ends (the engine module hook), so every action of the game is
// stored whole or not at all and a kill loses at most the frame it hit. Outside a frame a set
// commits before it returns. A failed commit logs an error, keeps the values and is retried at
// the next commit. A file that is not a readable store is moved aside, never overwritten, and
// the game starts with an empty store.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/engine_module.h"

class SettingsStore final : public EngineModule {
 public:
  // Name of the store file inside the data dir.
  static constexpr const char* kFileName = "settings.db";

  // Opens (or creates) the store at `file`. Never fails: an unreadable file is moved aside and
  // a fresh one is made; if no file can be made at all, the store lives in memory only.
  static std::unique_ptr<SettingsStore> Open(const std::filesystem::path& file);
  ~SettingsStore() override;

  // The store of the running engine, or nullptr when none was added to it.
  static SettingsStore* Current();

  std::int32_t Get(std::string_view key, std::int32_t defaultValue = 0) const;
  void Set(std::string_view key, std::int32_t value);
  bool HasKey(std::string_view key) const;

  // Writes the sets not yet stored in one transaction; true when nothing is left pending.
  bool Commit();
  bool HasPending() const { return !pending_.empty(); }
  // False when the store could not open any file and keeps its values in memory only.
  bool Persistent() const { return db_ != nullptr; }
  const std::filesystem::path& File() const { return file_; }
  // Where an unreadable file was moved at open; empty when none was.
  const std::filesystem::path& MovedAside() const { return movedAside_; }

  void OnFrameEnd() override { Commit(); }

 private:
  struct Db;
  explicit SettingsStore(std::filesystem::path file);
  bool OpenFile(std::string& error);
  void CloseFile();

  std::filesystem::path file_;
  std::filesystem::path movedAside_;
  Db* db_ = nullptr;
  std::map<std::string, std::int32_t, std::less<>> values_;
  std::map<std::string, std::int32_t, std::less<>> pending_;
};
