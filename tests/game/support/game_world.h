#pragma once
// A headless game for one test: the game's classes, a real store in the test's temp folder and
// the game's build list from assets/.

#include <filesystem>

#include "platform/services/recording_analytics_sink.h"
#include "platform/services/settings_store.h"
#include "tests/support/test_world.h"

class GameWorld : public TestWorld {
 public:
  // `withAnalytics`: a recording analytics sink is installed.
  explicit GameWorld(bool withAnalytics = true);
  // A game world that reads the test's own asset files (scenes, templates, sprites) from
  // `assetsDir`; the test sets the build list. The store lives in `storeFile` (a relative path
  // in TempDir()).
  explicit GameWorld(const std::filesystem::path& assetsDir, bool withAnalytics = true,
                     const std::filesystem::path& storeFile = SettingsStore::kFileName);
  SettingsStore& store() { return *SettingsStore::Current(); }
  // Every analytics call the game made.
  RecordingAnalyticsSink& analytics() { return *analytics_; }
  // Loads a scene of the build list by name, now.
  void Load(const char* name);

 private:
  RecordingAnalyticsSink* analytics_ = nullptr;
};
