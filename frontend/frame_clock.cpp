/*
 * Supplies each frame's time step, either the fixed value or the clamped gap between successive
 * Tick calls.
 */
#include "frontend/frame_clock.h"

#include <chrono>
#include <cmath>

FrameClock::FrameClock(std::optional<float> fixed) : fixed_(fixed) {}

float FrameClock::Tick() {
  if (fixed_) return *fixed_;
  const double now = Now();
  // The first measured frame has no earlier reading to subtract, so it gets a nominal step.
  const float dt = last_ ? Clamp(now - *last_) : kFirstFrameTime;
  last_ = now;
  return dt;
}

float FrameClock::Clamp(double seconds) {
  // NaN fails every comparison, so it needs its own test.
  if (std::isnan(seconds) || seconds < 0.0) return 0.0f;
  return seconds > kMaxFrameTime ? kMaxFrameTime : static_cast<float>(seconds);
}

double FrameClock::Now() {
  using Clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}
