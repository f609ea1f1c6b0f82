#pragma once
// The frame time the front end gives the engine: the wall time since the last frame, measured,
// clamped to kMaxFrameTime so that a stall (a dragged window, a breakpoint) never feeds the
// simulation one huge step; or a fixed time per frame (tests, screenshots, benchmarks), so that
// nothing depends on the wall clock.

#include <cstdint>
#include <optional>

class FrameClock {
 public:
  static constexpr float kMaxFrameTime = 0.1f;
  static constexpr float kFirstFrameTime = 1.0f / 60.0f;

  // `fixed`: every frame reads that time; nullopt: measured.
  explicit FrameClock(std::optional<float> fixed = std::nullopt);

  // The frame time of the frame that begins now.
  float Tick();

  // A measured interval in seconds as a frame time: clamped to 0..kMaxFrameTime, NaN as 0.
  static float Clamp(double seconds);
  // Seconds on the wall clock (monotonic), for the front end's own timings.
  static double Now();

 private:
  std::optional<float> fixed_;
  std::optional<double> last_;
};
