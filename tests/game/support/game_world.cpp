#include "tests/game/support/game_world.h"

#include <gtest/gtest.h>

#include "app/build_list.h"
#include "app/engine_setup.h"

namespace {
// The game's modules: the world's, a real store in the temporary folder and, when asked for, a
// recording analytics sink.
ModuleSettings GameModules(bool withAnalytics) {
  ModuleSettings modules{.store = SettingsStore::kFileName};
  if (withAnalytics) modules.analytics = std::make_unique<RecordingAnalyticsSink>();
  return modules;
}
}  // namespace

GameWorld::GameWorld(bool withAnalytics, std::filesystem::path assetsDir)
    : TestWorld(EngineSettings{.assetsDir = assetsDir}, GameModules(withAnalytics)) {
  RegisterAllClasses();
  analytics_ = dynamic_cast<RecordingAnalyticsSink*>(AnalyticsSink::Current());
  if (!assetsDir.empty()) return;
  std::vector<SceneSource> scenes;
  std::string error;
  EXPECT_TRUE(ReadBuildList(engine().AssetsDir() / "build_list.json", scenes, error)) << error;
  engine().SetBuildList(std::move(scenes));
}

void GameWorld::Load(const char* name) {
  EXPECT_TRUE(engine().LoadScene(name));
  EXPECT_EQ(engine().LastLoadError(), "");
}
