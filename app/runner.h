#pragma once
// The headless game runner: loads the start-up scene and runs a number of frames at 1/60 s.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct RunOptions {
  bool help = false;  // --help or -h: print the usage and run nothing
  bool headless = false;
  int frames = 600;
  std::optional<std::uint64_t> seed;
  std::optional<std::filesystem::path> dataDir;
  std::filesystem::path assetsDir;  // empty: the installed assets
};

// The command line's usage, one line a form, as --help prints it.
const char* RunUsage();

// Parses the command line (without the program name); false with `error` on a bad argument.
bool ParseRunOptions(const std::vector<std::string>& args, RunOptions& options, std::string& error);

// Runs the game; returns the process exit code (0 on a clean run).
int RunGame(const RunOptions& options);
