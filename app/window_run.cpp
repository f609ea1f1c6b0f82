/*
 * Drives the engine through the front end's window, one frame per turn, until the window closes or
 * a frame limit is reached. The options choose between live play and fixed 1/60 s frames for a
 * screenshot or benchmark. Without BRICKLANDS_WITH_FRONTEND the second half of the code stands in:
 * it reports no front end and no display, and its RunInWindow returns NoWindow.
 */
#include "app/window_run.h"

#ifdef BRICKLANDS_WITH_FRONTEND

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "frontend/front_end.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"
#include "platform/services/data_dir.h"

namespace {

constexpr float kFixedFrame = 1.0f / 60.0f;

// The figures of a benchmark: mean, median, 95th percentile and extremes of each part, in ms.
void PrintBench(const std::vector<FrameStats>& frames, Vec2 screen) {
  auto line = [&](const char* name, auto part) {
    std::vector<double> ms;
    for (const FrameStats& f : frames) ms.push_back(part(f) * 1e3);
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    // Takes the sorted value at index q * (n - 1), rounded down, without interpolation: for 270
    // samples p95 is index 255, from 255.55. It needs at least one sample, which RunInWindow
    // checks before it calls PrintBench.
    const auto at = [&](double q) { return ms[static_cast<std::size_t>(q * (ms.size() - 1))]; };
    std::printf("  %-11s mean %6.3f  median %6.3f  p95 %6.3f  min %6.3f  max %6.3f ms\n", name,
                sum / static_cast<double>(ms.size()), at(0.5), at(0.95), ms.front(), ms.back());
  };
  const FrameStats& last = frames.back();
  std::printf("Bench: %zu frames at %dx%d, %d primitives, %d draw calls (%d world, %d UI)\n",
              frames.size(), static_cast<int>(screen.x), static_cast<int>(screen.y), last.meshes,
              last.DrawCalls(), last.worldDrawCalls, last.uiDrawCalls);
  line("simulation", [](const FrameStats& f) { return f.simulationSeconds; });
  line("drawing", [](const FrameStats& f) { return f.drawSeconds; });
  line("frame", [](const FrameStats& f) { return f.simulationSeconds + f.drawSeconds; });
  std::fflush(stdout);
}

}  // namespace

bool WindowFrontEndBuilt() {
  return true;
}

bool WindowDisplayAvailable() {
  return DisplayAvailable();
}

WindowRun RunInWindow(Engine& engine, const RunOptions& options) {
  const bool bench = options.benchFrames > 0;
  const bool fixed = bench || !options.screenshot.empty();
  FrontEndSettings settings;
  if (fixed) settings.fixedFrameTime = kFixedFrame;
  // Waiting for the display's refresh would count as frame cost, so a benchmark runs without it.
  settings.vsync = !bench;
  settings.finishEachFrame = bench;
  settings.screenshotFolder = DataDir::Get() / "screenshots";

  FrontEnd frontEnd(engine);
  std::string error;
  if (!frontEnd.Open(settings, error)) {
    Log::Error("cannot open the window: " + error);
    // The default WindowRun says NoWindow, which lets RunGame fall back to headless.
    return {};
  }
  // --bench-frames wins over --frames; a screenshot without --frames is taken after the default
  // 600.
  int limit = std::numeric_limits<int>::max();
  if (bench)
    limit = options.benchFrames;
  else if (options.framesGiven || !options.screenshot.empty())
    limit = options.frames;

  WindowRun run{WindowRun::Status::Ran, 0};
  std::vector<FrameStats> timed;
  // The first frames warm up the caches and the GL's shader compiles: left out of the figures.
  const int warmUp = bench ? std::min(30, limit / 10) : 0;
  while (run.frames < limit) {
    if (!options.screenshot.empty() && run.frames == limit - 1)
      frontEnd.RequestScreenshot(options.screenshot);
    if (!frontEnd.Frame()) break;
    ++run.frames;
    if (!engine.LastLoadError().empty()) {
      Log::Error("stopping: a requested scene did not load");
      run.status = WindowRun::Status::Failed;
      return run;
    }
    // With --bench-frames 300, 30 frames warm up and 270 are timed; with 5, warmUp is 0 and all 5
    // count.
    if (bench && run.frames > warmUp) timed.push_back(frontEnd.LastFrame());
  }
  // The request is made only just before the last frame, so closing the window earlier, or a limit
  // of 0, ends up here as a failure.
  if (!options.screenshot.empty() && !frontEnd.ScreenshotSaved()) {
    if (limit == 0) Log::Error("--screenshot: no frame was drawn (--frames 0)");
    run.status = WindowRun::Status::Failed;
  }
  if (bench && !timed.empty()) PrintBench(timed, frontEnd.ScreenSize());
  return run;
}

#else

bool WindowFrontEndBuilt() {
  return false;
}

bool WindowDisplayAvailable() {
  return false;
}

WindowRun RunInWindow(Engine&, const RunOptions&) {
  return {};
}

#endif
