#pragma once
// A headless engine for one test: fixed frame time, fixed seed, its own temporary data folder,
// and its modules installed as the game installs them.

#include <filesystem>
#include <string>

#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/modules/engine_modules.h"
#include "platform/scene/engine.h"
#include "tests/support/print_values.h"
#include "tests/support/temp_dir.h"

// The bytes of a file (empty when it cannot be read).
std::string ReadBytes(const std::filesystem::path& file);
// Writes `bytes` to `file`, creating its folder.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

class TestWorld {
 public:
  static constexpr float kFrame = 1.0f / 60.0f;

  // `modules` go through InstallEngineModules: by default the world's modules (input, physics,
  // navigation). A test picks a subset or adds the store and analytics there, e.g.
  // {.navigation = NavMeshSettings{.maxTilesPerStep = 4}} or {.store = "settings.db"}; a
  // relative store file lives in TempDir().
  explicit TestWorld(EngineSettings settings = {}, ModuleSettings modules = {});
  ~TestWorld();

  Engine& engine() { return *engine_; }
  // Runs one frame (default 1/60 s).
  void Step(float dt = kFrame) { engine_->Frame(dt); }
  void Steps(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) Step(dt);
  }
  // Runs frames until `seconds` of game time have passed.
  void RunFor(float seconds, float dt = kFrame) { engine_->RunFor(seconds, dt); }
  // A fresh temporary folder removed with the world.
  const std::filesystem::path& TempDir() const { return tempDir_.Path(); }
  // Writes a file under TempDir() and returns its path.
  std::filesystem::path WriteFile(const std::string& relative, const std::string& text) const;

  LogCapture log;

 private:
  ScopedTempDir tempDir_;  // outlives the engine: destroyed after it
  std::unique_ptr<Engine> engine_;
};
