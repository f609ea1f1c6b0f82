#pragma once
// The desktop front end: a window (1280 x 720 by default, resizable, F11 toggles full screen)
// that runs the engine's frames and draws them. Each Frame():
//   1. the window's events become the engine's input (input_feeder.h); F1 shows the debug
//      overlay, F12 saves a screenshot in the screenshot folder;
//   2. the engine runs one frame of the measured wall time since the last one, clamped to
//      0.1 s (or of a fixed time, for tests, screenshots and benchmarks); its physics keeps its
//      own fixed step;
//   3. the haptic pulses of the frame become a gamepad rumble (haptic_rumble.h);
//   4. the main camera's view of the scene is drawn (world_renderer.h), then the world texts, the
//      HUD, the virtual joystick and the overlay (hud_painter.h, debug_overlay.h).
// The front end reads the platform only: it knows nothing of the game that runs.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "frontend/frame_stats.h"
#include "platform/core/vec2.h"

class Engine;
class DebugOverlay;

struct FrontEndSettings {
  int width = 1280;  // window size in screen units
  int height = 720;
  std::string title = "Bricklands";
  // Game time per frame; nullopt: measured, clamped to 0.1 s.
  std::optional<float> fixedFrameTime;
  bool vsync = true;
  // Waits for the GL to finish each frame before presenting it, so that the drawing time counts
  // the whole of the drawing (benchmarks).
  bool finishEachFrame = false;
  // Where F12 saves its screenshots.
  std::filesystem::path screenshotFolder = "screenshots";
  // The joystick takes presses from this fraction of the screen's height down (the lower part).
  float joystickZoneTop = 0.5f;
};

// Whether a display to open windows on is there (X11 or Wayland).
bool DisplayAvailable();

class FrontEnd {
 public:
  // Runs `engine`, which must have an input module; the front end must not outlive it.
  explicit FrontEnd(Engine& engine);
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // Opens the window with its GL context; false with why (no display, no OpenGL 3.3, no input
  // module in the engine).
  bool Open(const FrontEndSettings& settings, std::string& error);
  // Runs and draws one frame; false once the window was asked to close (nothing run then).
  bool Frame();

  // Saves the picture of the next frame drawn to `file` as a PNG (logged, with the file).
  void RequestScreenshot(std::filesystem::path file);
  // Whether the last screenshot requested was written (false while one waits).
  bool ScreenshotSaved() const;

  // The screen in drawable pixels, as the engine's input reads it.
  Vec2 ScreenSize() const;
  const FrameStats& LastFrame() const;
  const FrameStatsHistory& History() const;
  DebugOverlay& Overlay();
  void SetFullscreen(bool fullscreen);
  bool Fullscreen() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
