// The headless runner: arguments, a clean run of the game's scenes, broken scene files.

#include "app/runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/log.h"
#include "platform/services/settings_store.h"

namespace {

struct ArgsCase {
  const char* name;
  std::vector<std::string> args;
  bool ok;
  const char* errorFragment;
};

class RunnerArgs : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(RunnerArgs, ParsesOrExplains) {
  RunOptions options;
  std::string error;
  EXPECT_EQ(ParseRunOptions(GetParam().args, options, error), GetParam().ok);
  EXPECT_NE(error.find(GetParam().errorFragment), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerArgs,
    ::testing::Values(
        ArgsCase{"All",
                 {"--headless", "--frames", "120", "--seed", "7", "--data-dir", "/tmp/x"},
                 true,
                 ""},
        ArgsCase{"MissingValue", {"--frames"}, false, "--frames needs a value"},
        ArgsCase{"NegativeFrames", {"--frames", "-3"}, false, "whole number of frames"},
        ArgsCase{"NotANumber", {"--seed", "12abc"}, false, "--seed expects"},
        ArgsCase{"Unknown", {"--fly"}, false, "unknown argument \"--fly\""}),
    [](const auto& info) { return std::string(info.param.name); });

class Runner : public ::testing::Test {
 protected:
  // The runner makes the process's one engine, so the fixture has none of its own.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bricklands-runner-" + std::to_string(::getpid()));
  std::filesystem::path assets = dir / "assets";
  RunOptions options;
  LogCapture log;

  void WriteFile(const std::string& relative, const std::string& text) {
    std::ofstream(dir / relative, std::ios::binary) << text;
  }

  void TearDown() override { std::filesystem::remove_all(dir); }

  void SetUp() override {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy(BRICKLANDS_TEST_ASSETS_DIR, assets,
                          std::filesystem::copy_options::recursive);
    options.headless = true;
    options.frames = 30;
    options.seed = 1;
    options.dataDir = dir / "data";
    options.assetsDir = assets;
  }
};

TEST_F(Runner, RunsTheGameScenesCleanlyAndKeepsProgress) {
  EXPECT_EQ(RunGame(options), 0);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
  EXPECT_EQ(log.CountContaining(LogLevel::Info, "in scene \"Game\""), 1);
  EXPECT_EQ(SettingsStore::Open(*options.dataDir / SettingsStore::kFileName)->Get("Item1", -1), 0);
}

TEST_F(Runner, ABrokenGameSceneFailsWithTheFileAndPath) {
  WriteFile("assets/Scenes/Game.json", R"({"nodes": [{"components": [{"class": "Nope"}]}]})");
  EXPECT_NE(RunGame(options), 0);
  EXPECT_EQ(log.CountContaining(LogLevel::Error, "Game.json: /nodes/0/components/0/class"), 1);
}

TEST_F(Runner, ABrokenBuildListFailsCleanly) {
  WriteFile("assets/build_list.json", R"({"scenes": [{"name": "Startup"}]})");
  EXPECT_NE(RunGame(options), 0);
  EXPECT_EQ(log.CountContaining(LogLevel::Error, "build_list.json: /scenes/0"), 1);
}

}  // namespace
