#pragma once
// The game in the front end's window: frames measured and clamped (frontend/front_end.h) until
// the window closes or --frames have run; --screenshot FILE saves the last frame's picture;
// --bench-frames N draws N frames of a fixed 1/60 s and prints what they cost.

#include "app/runner.h"

class Engine;

struct WindowRun {
  enum class Status {
    Ran,      // ran until closed or done
    Failed,   // a scene failed to load, or the screenshot was not saved (logged)
    NoWindow  // the window did not open (logged); nothing ran
  };
  Status status = Status::NoWindow;
  int frames = 0;
};

// Whether this build has the window front end.
bool WindowFrontEndBuilt();
// Whether a display to open the window on is there.
bool WindowDisplayAvailable();
// Plays `engine` (its start-up scene loaded) in a window as `options` ask.
WindowRun RunInWindow(Engine& engine, const RunOptions& options);
