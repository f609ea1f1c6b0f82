/*
 * Sets up the world game tests run in: settings and modules go to TestWorld first, then the game's
 * classes are registered, and the constructor without a folder also installs the shipped build
 * list.
 */
#include "tests/game/support/game_world.h"

#include <gtest/gtest.h>

#include "app/build_list.h"
#include "app/engine_setup.h"

namespace {
// The game's modules: the world's, a real store in `storeFile` and, when asked for, a recording
// analytics sink.
ModuleSettings GameModules(bool withAnalytics, const std::filesystem::path& storeFile) {
  ModuleSettings modules{.store = storeFile};
  if (withAnalytics) modules.analytics = std::make_unique<RecordingAnalyticsSink>();
  return modules;
}
}  // namespace

GameWorld::GameWorld(const std::filesystem::path& assetsDir, bool withAnalytics,
                     const std::filesystem::path& storeFile)
    : TestWorld(EngineSettings{.assetsDir = assetsDir}, GameModules(withAnalytics, storeFile)) {
  RegisterAllClasses();
  // The cast gives null unless the current sink is a recording one, and analytics() dereferences
  // this pointer, so call that only in a world built with analytics.
  analytics_ = dynamic_cast<RecordingAnalyticsSink*>(AnalyticsSink::Current());
}

GameWorld::GameWorld(bool withAnalytics) : GameWorld(std::filesystem::path(), withAnalytics) {
  std::vector<SceneSource> scenes;
  std::string error;
  // A failed read is reported with its error text, and construction goes on.
  EXPECT_TRUE(ReadBuildList(engine().AssetsDir() / "build_list.json", scenes, error)) << error;
  engine().SetBuildList(std::move(scenes));
}

void GameWorld::Load(const char* name) {
  EXPECT_TRUE(engine().LoadScene(name));
  EXPECT_EQ(engine().LastLoadError(), "");
}
