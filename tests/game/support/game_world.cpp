#include "tests/game/support/game_world.h"

#include <gtest/gtest.h>

#include "app/build_list.h"
#include "game/game_classes.h"

GameWorld::GameWorld() {
  RegisterGameClasses();
  engine().AddModule(SettingsStore::Open(TempDir() / SettingsStore::kFileName));
  std::vector<SceneSource> scenes;
  std::string error;
  EXPECT_TRUE(ReadBuildList(engine().AssetsDir() / "build_list.json", scenes, error)) << error;
  engine().SetBuildList(std::move(scenes));
}

void GameWorld::Load(const char* name) {
  EXPECT_TRUE(engine().LoadScene(name));
  EXPECT_EQ(engine().LastLoadError(), "");
}
