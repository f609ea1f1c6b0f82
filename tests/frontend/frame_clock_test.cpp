// The frame time the front end gives the engine: fixed when asked, else measured and clamped.

#include "frontend/frame_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Calls the clamp directly with edge values, then goes through Tick on a fixed and on a measured
// clock. The measured clock follows real time, so only its first value can be pinned; the later
// ones are merely bounded.
TEST(FrontEndClock, AMeasuredIntervalIsClampedToATenthOfASecond) {
  struct Case {
    double seconds;
    float frame;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Infinity stops at the upper bound, but NaN has to become 0, although it compares false with
  // both bounds.
  for (const Case& c : {Case{0.016, 0.016f}, Case{0.1, 0.1f}, Case{0.25, 0.1f}, Case{inf, 0.1f},
                        Case{0.0, 0.0f}, Case{-0.5, 0.0f}, Case{nan, 0.0f}})
    EXPECT_FLOAT_EQ(FrameClock::Clamp(c.seconds), c.frame) << c.seconds << " s";
}

TEST(FrontEndClock, AFixedClockGivesItsTimeEveryFrame) {
  FrameClock clock(0.02f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(clock.Tick(), 0.02f);
}

TEST(FrontEndClock, AMeasuredClockStartsAtASixtiethAndStaysWithinTheClamp) {
  FrameClock clock;
  EXPECT_FLOAT_EQ(clock.Tick(), FrameClock::kFirstFrameTime);
  for (int i = 0; i < 3; ++i) {
    const float dt = clock.Tick();
    EXPECT_GE(dt, 0.0f);
    EXPECT_LE(dt, FrameClock::kMaxFrameTime);
  }
}

}  // namespace
