#pragma once
// A headless game for one test: the game's classes, a real store in the test's temp folder and
// the game's build list from assets/.

#include "platform/services/settings_store.h"
#include "tests/support/test_world.h"

class GameWorld : public TestWorld {
 public:
  GameWorld();
  SettingsStore& store() { return *SettingsStore::Current(); }
  // Loads a scene of the build list by name, now.
  void Load(const char* name);
};
