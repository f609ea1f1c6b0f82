// The headless runner: arguments, a clean run of the game's scenes, broken and hostile files
// through the function and through the real executable.

#include "app/runner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "app/build_list.h"
#include "app/engine_setup.h"
#include "platform/core/log.h"
#include "platform/scene/asset_file.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "platform/services/settings_store.h"
#include "tests/platform/core/special_files.h"
#include "tests/platform/scene/hostile_scene_files.h"
#include "tests/support/test_world.h"

namespace {

// A row holds an argument list, whether ParseRunOptions should accept it, and a piece of text the
// error must contain. Rows quote just a fragment of the message, so its wording can grow around
// that fragment without touching the table.
struct ArgsCase {
  const char* name;
  std::vector<std::string> args;
  bool ok;
  const char* errorFragment;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in failure messages
// instead of the raw bytes of the struct.
void PrintTo(const ArgsCase& c, std::ostream* os) {
  *os << c.name;
}

class RunnerArgs : public ::testing::TestWithParam<ArgsCase> {};

TEST_P(RunnerArgs, ParsesOrExplains) {
  RunOptions options;
  std::string error;
  EXPECT_EQ(ParseRunOptions(GetParam().args, options, error), GetParam().ok);
  // An empty fragment is found at position 0 of any string, so for the accepted rows this line
  // passes whatever the error holds, and the return value is the real check.
  EXPECT_NE(error.find(GetParam().errorFragment), std::string::npos) << error;
}

// The upper bound is 2^64 - 1, the largest value an unsigned 64-bit seed can hold. The refused
// seed rows share this text, so a change of wording is made once.
constexpr const char* kSeedRange = "--seed expects a whole number from 0 to 18446744073709551615";

// Limits are tested one step outside: 100000001 frames, 0 and 1000001 bench frames, and the seed
// 2^64, which would wrap to 0 in 64 bits. The seeds "-1", "+5" and " 5" are there because the C
// library's strtoull takes all three, turning -1 into the largest value. Row names become test
// names, so they must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunnerArgs,
    ::testing::Values(
        ArgsCase{"All",
                 {"--headless", "--frames", "120", "--seed", "7", "--data-dir", "/tmp/x"},
                 true,
                 ""},
        ArgsCase{"MissingValue", {"--frames"}, false, "--frames needs a value"},
        ArgsCase{"NegativeFrames", {"--frames", "-3"}, false, "whole number of frames"},
        ArgsCase{"TooManyFrames", {"--frames", "100000001"}, false, "from 0 to 100000000"},
        ArgsCase{"NotANumber", {"--seed", "12abc"}, false, kSeedRange},
        ArgsCase{"NegativeSeed", {"--seed", "-1"}, false, kSeedRange},
        ArgsCase{"SeedWithAPlusSign", {"--seed", "+5"}, false, kSeedRange},
        ArgsCase{"SeedWithASpace", {"--seed", " 5"}, false, kSeedRange},
        ArgsCase{"EmptySeed", {"--seed", ""}, false, kSeedRange},
        ArgsCase{"SeedPastTheLargest", {"--seed", "18446744073709551616"}, false, kSeedRange},
        ArgsCase{"EmptyDataDir",
                 {"--data-dir", ""},
                 false,
                 "--data-dir expects a folder, got an empty path"},
        ArgsCase{"Unknown", {"--fly"}, false, "unknown argument \"--fly\""},
        ArgsCase{"ScreenshotAfterFrames", {"--screenshot", "shot.png", "--frames", "3"}, true, ""},
        ArgsCase{"EmptyScreenshot",
                 {"--screenshot", ""},
                 false,
                 "--screenshot expects a file, got an empty path"},
        ArgsCase{"ScreenshotHeadless",
                 {"--headless", "--screenshot", "shot.png"},
                 false,
                 "--screenshot draws frames: it cannot run --headless"},
        ArgsCase{"Bench", {"--bench-frames", "1000000"}, true, ""},
        ArgsCase{"ZeroBenchFrames",
                 {"--bench-frames", "0"},
                 false,
                 "--bench-frames expects a whole number of frames from 1 to 1000000, got \"0\""},
        ArgsCase{"BenchFramesPastTheLargest", {"--bench-frames", "1000001"}, false, "from 1 to"},
        ArgsCase{"BenchHeadless",
                 {"--bench-frames", "5", "--headless"},
                 false,
                 "--bench-frames draws frames: it cannot run --headless"}),
    [](const auto& info) { return std::string(info.param.name); });

// The table above checks only acceptance or refusal. Here the parsed value itself is compared at
// both ends of the range.
TEST(RunnerOptions, TakeSeedsUpToTheLargestUnsigned64BitValue) {
  RunOptions options;
  std::string error;
  ASSERT_TRUE(ParseRunOptions({"--seed", "18446744073709551615"}, options, error)) << error;
  EXPECT_EQ(options.seed, std::numeric_limits<std::uint64_t>::max());
  // The same options object is parsed into again, so 0 has to overwrite the largest value left by
  // the first call; a parser that skipped storing a zero would be caught.
  ASSERT_TRUE(ParseRunOptions({"--seed", "0"}, options, error)) << error;
  EXPECT_EQ(options.seed, 0u);
}

// A frame count of 0 cannot stand for "not given", because "--frames 0" is a valid request. The
// separate framesGiven flag tells the two apart.
TEST(RunnerOptions, AWindowRunsUntilClosedUnlessFramesAreGiven) {
  RunOptions options;
  std::string error;
  ASSERT_TRUE(ParseRunOptions({"--screenshot", "shot.png", "--bench-frames", "9"}, options, error));
  EXPECT_FALSE(options.framesGiven);
  EXPECT_EQ(options.screenshot, "shot.png");
  EXPECT_EQ(options.benchFrames, 9);
  ASSERT_TRUE(ParseRunOptions({"--frames", "0"}, options, error));
  EXPECT_TRUE(options.framesGiven);
  EXPECT_EQ(options.frames, 0);
}

// "--fly" is refused as unknown in the table above, so success here shows that a help flag before
// it wins over the bad argument that follows.
TEST(RunnerOptions, HelpInEitherFormAsksForTheUsage) {
  for (const char* flag : {"--help", "-h"}) {
    RunOptions options;
    std::string error;
    EXPECT_TRUE(ParseRunOptions({"--headless", flag, "--fly"}, options, error)) << flag;
    EXPECT_TRUE(options.help) << flag;
  }
}

// Each shipped file is named by an asset path of the one form taken, and the scenes of the build
// list load with every asset path they hold.
TEST(ShippedAssets, AreNamedBySafeAssetPathsAndTheBuildListScenesLoad) {
  const std::filesystem::path assets = BRICKLANDS_TEST_ASSETS_DIR;
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(assets)) {
    if (!entry.is_regular_file()) continue;
    std::string asset = entry.path().lexically_relative(assets).generic_string();
    // The longest suffix comes first and the loop stops at the first match. "Wood.material.json"
    // thus becomes "Wood"; with ".json" tried first it would end as "Wood.material". The size test
    // keeps a file named only ".json" from becoming an empty path.
    for (const std::string suffix : {".material.json", ".json", ".png"})
      if (asset.size() > suffix.size() && asset.ends_with(suffix)) {
        asset.resize(asset.size() - suffix.size());
        break;
      }
    std::string error;
    EXPECT_TRUE(CheckAssetPath(asset, error)) << error;
    ++files;
  }
  // Without a lower bound, an empty or wrong assets folder would pass the loop above without
  // checking anything.
  EXPECT_GE(files, 3);

  // Classes are registered before any scene is read, because scene files refer to components by
  // class name.
  RegisterAllClasses();
  Engine engine(EngineSettings{.assetsDir = assets, .fixedStep = 0.02f});
  std::vector<SceneSource> scenes;
  std::string error;
  ASSERT_TRUE(ReadBuildList(assets / "build_list.json", scenes, error)) << error;
  // Each scene gets its own builder on the one engine, and EXPECT rather than ASSERT lets the
  // remaining scenes be tried after one fails.
  for (const auto& scene : scenes) {
    SceneBuilder builder(engine);
    EXPECT_TRUE(ReadSceneFile(builder, scene.file, error)) << error;
  }
}

// Gives each test a private folder, named after the process id so that parallel test processes do
// not collide, with a full copy of the shipped assets. Tests can therefore damage scene files
// freely, then run the game in this process through RunGame or as a child process through
// RunExecutable.
class Runner : public ::testing::Test {
 protected:
  // The runner makes the process's one engine, so the fixture has none of its own.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("bricklands-runner-" + std::to_string(::getpid()));
  // Built from `dir`, so it must stay declared after it: members are initialised in declaration
  // order.
  std::filesystem::path assets = dir / "assets";
  RunOptions options;
  LogCapture log;

  // Replaces the whole file, in binary so that the bytes arrive unchanged. The parent folder must
  // already exist, since a stream creates no folders and a failed open is not reported here.
  void WriteFile(const std::string& relative, const std::string& text) {
    std::ofstream(dir / relative, std::ios::binary) << text;
  }

  void TearDown() override { std::filesystem::remove_all(dir); }

  // Starts by deleting the folder, which makes it repeatable: leftovers of an earlier process with
  // the same id vanish, and a test may call it again midway to get fresh assets.
  void SetUp() override {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::copy(BRICKLANDS_TEST_ASSETS_DIR, assets,
                          std::filesystem::copy_options::recursive);
    // Defaults for in-process runs: no window, a short run and a fixed seed. Tests change single
    // options afterwards.
    options.headless = true;
    options.frames = 30;
    options.seed = 1;
    options.dataDir = dir / "data";
    options.assetsDir = assets;
  }

  // Runs the real executable with `args` (shell words) on the fixture's folders for one frame;
  // returns its wait status, its standard output in `out` and its standard error in `err`.
  // `env` prefixes the command (environment changes: "env -u DISPLAY").
  int RunExecutable(const std::string& args, std::string& out, std::string& err,
                    const std::string& env = "") {
    const auto outFile = dir / "stdout", errFile = dir / "stderr";
    // `args` goes in unquoted for the shell to split, so callers must quote their own paths.
    // BRICKLANDS_EXE is a string literal joined to its neighbours at compile time. The
    // redirections truncate both files, so no output of an earlier call is left in them.
    const std::string command = env + " '" BRICKLANDS_EXE "' " + args + " >'" + outFile.string() +
                                "' 2>'" + errFile.string() + "'";
    // This is a wait status, not an exit code: on Linux, exit code 2 comes back as 512. Pass it to
    // ExitedWith instead of comparing it directly.
    const int status = std::system(command.c_str());
    out = ReadBytes(outFile);
    err = ReadBytes(errFile);
    return status;
  }
  // Standard output is dropped, as the callers look only at the wait status and the error text.
  int RunGameExecutable(std::string& err) {
    std::string out;
    return RunExecutable("--headless --frames 1 --seed 1 --data-dir '" + (dir / "data").string() +
                             "' --assets '" + assets.string() + "'",
                         out, err);
  }
};

// Exited by itself (no signal) with `code`.
::testing::AssertionResult ExitedWith(int status, int code) {
  // WEXITSTATUS means something only once WIFEXITED holds, so the order of the two tests matters.
  if (WIFEXITED(status) && WEXITSTATUS(status) == code) return ::testing::AssertionSuccess();
  if (WIFSIGNALED(status))
    return ::testing::AssertionFailure() << "killed by signal " << WTERMSIG(status);
  return ::testing::AssertionFailure() << "exit code " << WEXITSTATUS(status);
}

TEST_F(Runner, RunsTheGameScenesCleanlyAndKeepsProgress) {
  EXPECT_EQ(RunGame(options), 0);
  EXPECT_EQ(log.CountLevel(LogLevel::Error), 0);
  EXPECT_EQ(log.CountContaining(LogLevel::Info, "in scene \"Game\""), 1);
  // The store is opened from the file after the run has ended, so the value must have reached the
  // disk. The fallback of -1 differs from the expected 0, which tells a stored zero from a missing
  // key.
  EXPECT_EQ(SettingsStore::Open(*options.dataDir / SettingsStore::kFileName)->Get("Item1", -1), 0);
}

TEST_F(Runner, PutsBackTheLogSinkItFoundWhenItReturns) {
  std::vector<std::string> seen;
  // Sinks stack in order of construction and are undone in reverse. `echo` sits on top of `mine`,
  // and the last check needs it to pass entries down. During the run nothing may arrive in `seen`;
  // afterwards exactly one message must, showing that the chain is back in place.
  const ScopedLogSink mine([&](const LogEntry& e) { seen.push_back(e.message); });
  const LogCapture echo(/*echo=*/true);
  options.frames = 1;
  EXPECT_EQ(RunGame(options), 0);
  EXPECT_TRUE(seen.empty());
  Log::Info("after the run");
  EXPECT_EQ(seen, std::vector<std::string>{"after the run"});
}

TEST_F(Runner, ABrokenGameSceneFailsWithTheFileAndPath) {
  // The unknown class sits in the first component of the first node, hence
  // /nodes/0/components/0/class in the expected error. A count of 1 also rules out reporting it
  // twice.
  WriteFile("assets/Scenes/Game.json", R"({"nodes": [{"components": [{"class": "Nope"}]}]})");
  EXPECT_NE(RunGame(options), 0);
  EXPECT_EQ(log.CountContaining(LogLevel::Error, "Game.json: /nodes/0/components/0/class"), 1);
}

TEST_F(Runner, ABrokenBuildListFailsCleanly) {
  // The only entry lacks its "file" key, so the error must point at the entry itself, /scenes/0.
  WriteFile("assets/build_list.json", R"({"scenes": [{"name": "Startup"}]})");
  EXPECT_NE(RunGame(options), 0);
  EXPECT_EQ(log.CountContaining(LogLevel::Error, "build_list.json: /scenes/0"), 1);
}

// Unlike ArgsCase, `reason` is everything that follows the file name and is compared in full.
// `text` is a std::string because one row builds its 100,000 characters at run time.
struct BuildListCase {
  const char* name;
  std::string text;
  const char* reason;
};

void PrintTo(const BuildListCase& c, std::ostream* os) {
  *os << c.name;
}

// Runner is already a test fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class HostileBuildList : public Runner, public ::testing::WithParamInterface<BuildListCase> {};

TEST_P(HostileBuildList, IsRefusedWithTheFileAndTheReasonAndTheListKept) {
  const auto file = assets / "build_list.json";
  WriteFile("assets/build_list.json", GetParam().text);
  // The list starts with an entry so that a failed read can be seen to leave it alone. A reader
  // that cleared it first, or appended "Startup" before meeting the bad second entry, would fail
  // the checks below.
  std::vector<SceneSource> scenes{{.name = "Kept", .file = "Scenes/Kept", .build = {}}};
  std::string error;
  EXPECT_FALSE(ReadBuildList(file, scenes, error));
  EXPECT_EQ(error, file.string() + ": " + GetParam().reason);
  ASSERT_EQ(scenes.size(), 1u);
  EXPECT_EQ(scenes[0].name, "Kept");
  EXPECT_EQ(scenes[0].file, "Scenes/Kept");
}

// The start of a list that is good up to its last entry.
std::string ListOfStartupAnd(const std::string& second) {
  // `second` is pasted in as raw JSON at index 1, which is why errors about it begin with
  // /scenes/1.
  return R"({"scenes": [{"name": "Startup", "file": "Scenes/Startup"}, )" + second + "]}";
}

// Byte positions count from 1. The malformed text is 12 bytes long and breaks off at byte 13; the
// 601st bracket is the first beyond 600 levels; "Scenes/Game.json" has 16 characters, which puts
// the NUL at byte 17.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileBuildList,
    ::testing::Values(
        BuildListCase{"NumberBeyondDouble", R"({"scenes": [], "x": 1e400})",
                      "/: a number is beyond the range of a double"},
        BuildListCase{"Malformed", R"({"scenes": [)", "/: malformed JSON at byte 13"},
        BuildListCase{
            "NestedFiftyThousandDeep",
            HostileSceneFiles::Repeat("[", 50'000) + HostileSceneFiles::Repeat("]", 50'000),
            "/: arrays and objects nest deeper than 600 levels (at byte 601)"},
        BuildListCase{"SecondEntryNotAScene", ListOfStartupAnd("7"),
                      R"(/scenes/1: expected {"name": string, "file": string})"},
        BuildListCase{"NoGameAtIndexOne",
                      ListOfStartupAnd(R"({"name": "Level", "file": "Scenes/Game"})"),
                      "/scenes: index 0 must be the start-up scene and index 1 the "
                      "scene \"Game\""},
        BuildListCase{"SceneFileClimbingOut",
                      ListOfStartupAnd(R"({"name": "Game", "file": "../../etc/passwd"})"),
                      R"(/scenes/1/file: asset path "../../etc/passwd" refused: a ".." )"
                      R"(segment at byte 1)"},
        BuildListCase{"SceneFileWithANul",
                      ListOfStartupAnd(R"({"name": "Game", "file": "Scenes/Game.json\u0000"})"),
                      R"(/scenes/1/file: asset path "Scenes/Game.json\u0000" refused: )"
                      R"("\u0000" at byte 17 is not a letter, digit, space, "_", "-" or ".")"},
        BuildListCase{"AbsoluteSceneFile",
                      ListOfStartupAnd(R"({"name": "Game", "file": "/dev/zero"})"),
                      R"(/scenes/1/file: asset path "/dev/zero" refused: it is )"
                      R"(absolute)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Runner, TheExecutablePrintsTheUsageForHelpAndExitsCleanly) {
  for (const char* flag : {"--help", "-h"}) {
    std::string out, err;
    EXPECT_TRUE(ExitedWith(RunExecutable(flag, out, err), 0)) << flag;
    // The whole output is compared, so a log line printed before the usage would fail the test, as
    // would anything on standard error.
    EXPECT_EQ(out, RunUsage()) << flag;
    EXPECT_EQ(err, "") << flag;
  }
}

TEST_F(Runner, WithoutADisplayTheGameSaysSoAndRunsHeadless) {
  std::string out, err;
  const std::string folders =
      " --data-dir '" + (dir / "data").string() + "' --assets '" + assets.string() + "'";
  // Both variables are removed for the child process alone, so the result is the same on a desktop
  // and on a machine without a display.
  const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY";
  EXPECT_TRUE(ExitedWith(RunExecutable("--frames 2 --seed 1" + folders, out, err, noDisplay), 0))
      << err;
  EXPECT_NE(out.find("No display: running headless"), std::string::npos) << out;
  EXPECT_NE(out.find("Ran 2 frames in scene \"Game\""), std::string::npos) << out;
  // A picture cannot be had without a window: a clear failure, not a silent headless run.
  EXPECT_TRUE(ExitedWith(
      RunExecutable("--screenshot shot.png --frames 2" + folders, out, err, noDisplay), 1));
  EXPECT_NE(err.find("--screenshot needs a window to draw in"), std::string::npos) << err;
}

TEST_F(Runner, TheExecutableRefusesBadArgumentsWithExitCodeTwo) {
  // The shell turns '' into an empty argument. Code 2 stands for bad arguments, while bad scene or
  // asset files end with code 1 in the tests below.
  for (const std::string args : {"--data-dir ''", "--seed -1", "--seed 18446744073709551616"}) {
    std::string out, err;
    EXPECT_TRUE(ExitedWith(RunExecutable(args, out, err), 2)) << args;
    // Searching backwards from position 0 can match only at the start, so this is a "starts with"
    // test.
    EXPECT_EQ(err.rfind("bricklands: --", 0), 0u) << err;
    EXPECT_NE(err.find(RunUsage()), std::string::npos) << err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "data"));
}

class HostileStartupScene : public Runner,
                            public ::testing::WithParamInterface<HostileSceneFiles::Case> {};

TEST_P(HostileStartupScene, EndsTheExecutableWithExitCodeOneAndTheReason) {
  WriteFile("assets/Scenes/Startup.json", GetParam().scene);
  // A case may bring further files beside the start-up scene. They are written before the run, so
  // that the scene can find them.
  for (const auto& f : GetParam().templates) WriteBytes(assets / (f.asset + ".json"), f.text);
  std::string err;
  EXPECT_TRUE(ExitedWith(RunGameExecutable(err), 1));
  // The message must name Startup.json in every case, including those that bring templates along.
  EXPECT_NE(err.find((assets / "Scenes/Startup.json").string() + ": "), std::string::npos) << err;
  EXPECT_NE(err.find(GetParam().reason), std::string::npos) << err;
}

INSTANTIATE_TEST_SUITE_P(Files, HostileStartupScene, ::testing::ValuesIn(HostileSceneFiles::All()),
                         [](const auto& info) { return std::string(info.param.name); });

class SpecialAssetFiles : public Runner,
                          public ::testing::WithParamInterface<SpecialFiles::Case> {};

TEST_P(SpecialAssetFiles, EndTheExecutableWithExitCodeOneAsSceneOrBuildList) {
  for (const char* asset : {"Scenes/Startup.json", "build_list.json"}) {
    // The second round needs fresh assets: otherwise the special file put in place of Startup.json
    // would still be there when build_list.json is tested.
    SetUp();
    // The copied regular file has to go first, so that the special one can be made under the same
    // name.
    std::filesystem::remove(assets / asset);
    SpecialFiles::Make(GetParam(), assets / asset);
    std::string err;
    EXPECT_TRUE(ExitedWith(RunGameExecutable(err), 1)) << asset;
    EXPECT_NE(err.find((assets / asset).string() + ": " + GetParam().reason), std::string::npos)
        << err;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, SpecialAssetFiles, ::testing::ValuesIn(SpecialFiles::All()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Runner, TheExecutableRefusesAStartupSceneOverTheSizeLimit) {
  // The 13 bytes of JSON plus 9 x 1048576 = 9437184 spaces make 9437197 bytes, above the limit of
  // 8 x 1048576 = 8388608. Trailing spaces are valid JSON, so size is the only ground for refusal.
  WriteFile("assets/Scenes/Startup.json", R"({"nodes": []})" + std::string(9 << 20, ' '));
  std::string err;
  EXPECT_TRUE(ExitedWith(RunGameExecutable(err), 1));
  EXPECT_NE(err.find("Startup.json: 9437197 bytes, larger than the limit of 8388608 bytes"),
            std::string::npos)
      << err;
}

}  // namespace
