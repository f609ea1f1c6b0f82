/*
 * Turns the command line into RunOptions and plays the game from them. Parsing checks only what
 * the arguments themselves can tell. RunGame then settles window or headless, seeds the random
 * generator, sets the data folder, registers the classes, builds the engine with its modules and
 * loads scene 0 of the build list. After that, either the window loop or a plain loop of fixed
 * frames plays the game. One log sink prints the messages and counts the warnings and errors for
 * the closing summary.
 */
#include "app/runner.h"

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "app/build_list.h"
#include "app/engine_setup.h"
#include "app/window_run.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/modules/engine_modules.h"
#include "platform/scene/engine.h"
#include "platform/services/analytics_file_sink.h"
#include "platform/services/data_dir.h"
#include "platform/services/settings_store.h"

namespace {

// A whole number written in decimal digits only (no sign, no spaces), at most `max`.
bool ParseCount(const std::string& text, std::uint64_t max, std::uint64_t& out) {
  std::uint64_t v = 0;
  const char* end = text.data() + text.size();
  // from_chars stops at the first character that is not a digit and reports overflow in `status`,
  // so "12x" fails on `stop != end` and a number beyond 64 bits fails on `status`. On failure
  // `out` keeps its value.
  const auto [stop, status] = std::from_chars(text.data(), end, v);
  if (text.empty() || status != std::errc() || stop != end || v > max) return false;
  out = v;
  return true;
}

// Both limits fit in an int, so the casts of the parsed counts to int lose nothing.
constexpr std::uint64_t kMaxFrames = 100'000'000;
constexpr std::uint64_t kMaxBenchFrames = 1'000'000;

}  // namespace

const char* RunUsage() {
  return "usage: bricklands [--headless] [--frames N] [--seed S] [--data-dir DIR] [--assets DIR]\n"
         "                  [--screenshot FILE] [--bench-frames N]\n"
         "       bricklands save-inspect FILE\n"
         "       bricklands --help\n";
}

bool ParseRunOptions(const std::vector<std::string>& args, RunOptions& options,
                     std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves `i` onto the next argument, so the loop does not read the value as an option. It takes
    // that argument whatever it looks like: in "--frames --seed" the value is "--seed", which
    // ParseCount then refuses.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    std::uint64_t n = 0;
    if (a == "--help" || a == "-h") {
      // Returns at once: arguments after --help go unchecked, while a bad one before it still
      // fails.
      options.help = true;
      return true;
    } else if (a == "--headless") {
      options.headless = true;
    } else if (a == "--frames") {
      if (!value(v)) return false;
      if (!ParseCount(v, kMaxFrames, n)) {
        error = "--frames expects a whole number of frames from 0 to " +
                std::to_string(kMaxFrames) + ", got \"" + v + "\"";
        return false;
      }
      options.frames = static_cast<int>(n);
      options.framesGiven = true;
    } else if (a == "--screenshot") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--screenshot expects a file, got an empty path";
        return false;
      }
      options.screenshot = v;
    } else if (a == "--bench-frames") {
      if (!value(v)) return false;
      if (!ParseCount(v, kMaxBenchFrames, n) || n == 0) {
        error = "--bench-frames expects a whole number of frames from 1 to " +
                std::to_string(kMaxBenchFrames) + ", got \"" + v + "\"";
        return false;
      }
      options.benchFrames = static_cast<int>(n);
    } else if (a == "--seed") {
      if (!value(v)) return false;
      if (!ParseCount(v, std::numeric_limits<std::uint64_t>::max(), n)) {
        error = "--seed expects a whole number from 0 to " +
                std::to_string(std::numeric_limits<std::uint64_t>::max()) + ", got \"" + v + "\"";
        return false;
      }
      options.seed = n;
    } else if (a == "--data-dir") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--data-dir expects a folder, got an empty path";
        return false;
      }
      options.dataDir = v;
    } else if (a == "--assets") {
      if (!value(v)) return false;
      options.assetsDir = v;
    } else {
      error = "unknown argument \"" + a + "\"";
      return false;
    }
  }
  // Checked after the loop, so the order of the arguments does not matter. With both drawing
  // options given, the message names --bench-frames.
  if (options.headless && (!options.screenshot.empty() || options.benchFrames > 0)) {
    error = std::string(options.benchFrames > 0 ? "--bench-frames" : "--screenshot") +
            " draws frames: it cannot run --headless";
    return false;
  }
  return true;
}

int RunGame(const RunOptions& options) {
  int warnings = 0, errors = 0;
  // Set up before the other steps so that start-up messages are counted too. The lambda holds the
  // counters by reference; they are declared first and so outlive the sink.
  const ScopedLogSink sink([&](const LogEntry& e) {
    if (e.level == LogLevel::Warning) ++warnings;
    if (e.level == LogLevel::Error) ++errors;
    (e.level == LogLevel::Info ? std::cout : std::cerr)
        << "[" << Log::LevelName(e.level) << "] " << e.message << std::endl;
  });

  const bool drawsFrames = !options.screenshot.empty() || options.benchFrames > 0;
  bool windowed = !options.headless;
  if (windowed && !WindowFrontEndBuilt()) {
    windowed = false;
    Log::Info("No window front end in this build: running headless");
  } else if (windowed && !WindowDisplayAvailable()) {
    windowed = false;
    Log::Info("No display: running headless");
  }
  // ParseRunOptions already refuses these options with --headless, so this catches a build without
  // the front end or a machine without a display.
  if (drawsFrames && !windowed) {
    Log::Error(std::string(options.benchFrames > 0 ? "--bench-frames" : "--screenshot") +
               " needs a window to draw in");
    return 1;
  }

  // Without --seed the clock supplies one. A headless run logs the value, so it can be given back
  // through --seed.
  const std::uint64_t seed =
      options.seed
          ? *options.seed
          : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  Random::Seed(seed);

  // Must come before the modules are installed: the settings and analytics paths below are built
  // from DataDir::Get().
  if (options.dataDir) DataDir::Set(*options.dataDir);
  DataDir::Ensure();

  // Scene files name these classes, so they are registered before LoadScene.
  RegisterAllClasses();
  Engine engine(EngineSettings{.assetsDir = options.assetsDir, .fixedStep = 0.02f});
  InstallEngineModules(engine, {.store = DataDir::Get() / SettingsStore::kFileName,
                                .analytics = std::make_unique<AnalyticsFileSink>(
                                    DataDir::Get() / AnalyticsFileSink::kFileName)});

  std::vector<SceneSource> scenes;
  std::string error;
  if (!ReadBuildList(engine.AssetsDir() / "build_list.json", scenes, error)) {
    Log::Error(error);
    return 1;
  }
  engine.SetBuildList(std::move(scenes));
  if (!engine.LoadScene(0) || !engine.LastLoadError().empty()) {
    Log::Error("cannot start: the start-up scene did not load");
    return 1;
  }

  auto ran = [&](int frames) {
    Log::Info("Ran " + std::to_string(frames) + " frames in scene \"" + engine.SceneName() +
              "\": " + std::to_string(warnings) + " warnings, " + std::to_string(errors) +
              " errors");
  };
  if (windowed) {
    const WindowRun run = RunInWindow(engine, options);
    if (run.status == WindowRun::Status::Failed) return 1;
    if (run.status == WindowRun::Status::Ran) {
      ran(run.frames);
      return 0;
    }
    // Reached only when the window did not open. A run that has to draw fails here; any other goes
    // on headless for options.frames, 600 by default.
    if (drawsFrames) return 1;
    Log::Warning("running headless");
  }

  Log::Info("Running " + std::to_string(options.frames) + " frames at 1/60 s, seed " +
            std::to_string(seed) + ", data in " + DataDir::Get().string());
  // The step does not depend on the clock: 600 frames hand the engine 10 s of game time, however
  // long the loop takes.
  constexpr float kFrame = 1.0f / 60.0f;
  for (int i = 0; i < options.frames; ++i) {
    engine.Frame(kFrame);
    if (!engine.LastLoadError().empty()) {
      Log::Error("stopping: a requested scene did not load");
      return 1;
    }
  }
  ran(options.frames);
  return 0;
}
