#include "tests/game/support/game_world.h"

#include <gtest/gtest.h>

#include "app/build_list.h"
#include "app/engine_setup.h"

GameWorld::GameWorld(bool withAnalytics) {
  RegisterAllClasses();
  InstallWorldModules(engine());
  engine().AddModule(SettingsStore::Open(TempDir() / SettingsStore::kFileName));
  if (withAnalytics)
    analytics_ = &AnalyticsSink::Install(engine(), std::make_unique<RecordingAnalyticsSink>());
  std::vector<SceneSource> scenes;
  std::string error;
  EXPECT_TRUE(ReadBuildList(engine().AssetsDir() / "build_list.json", scenes, error)) << error;
  engine().SetBuildList(std::move(scenes));
}

void GameWorld::Load(const char* name) {
  EXPECT_TRUE(engine().LoadScene(name));
  EXPECT_EQ(engine().LastLoadError(), "");
}
