#pragma once
// The game runner: loads the start-up scene and plays it in a window (the front end), or runs a
// number of frames at 1/60 s headless (--headless, or when there is no display).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct RunOptions {
  bool help = false;  // --help or -h: print the usage and run nothing
  bool headless = false;
  int frames = 600;                  // headless, or with --screenshot; a window runs until closed
  bool framesGiven = false;          // --frames was given: a window too closes after `frames`
  std::filesystem::path screenshot;  // --screenshot FILE: save the last frame's picture
  int benchFrames = 0;               // --bench-frames N: time N frames drawn, print the figures
  std::optional<std::uint64_t> seed;
  std::optional<std::filesystem::path> dataDir;
  std::filesystem::path assetsDir;  // empty: the installed assets
};

// The command line's usage, one line a form, as --help prints it.
const char* RunUsage();

// Parses the command line (without the program name); false with `error` on a bad argument.
bool ParseRunOptions(const std::vector<std::string>& args, RunOptions& options, std::string& error);

// Runs the game; returns the process exit code (0 on a clean run, 1 when a scene fails to load or
// a screenshot or benchmark cannot be made).
int RunGame(const RunOptions& options);
