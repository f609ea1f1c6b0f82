// Haptic pulses as rumbles: the strongest pulse of a frame is played, nothing without a pad.

#include "frontend/haptic_rumble.h"

#include <gtest/gtest.h>

namespace {

// Compares rumbles by their stronger motor and by their length, mostly against each other, so the
// values behind RumbleOf may change as long as their order holds. The tests go from single pulses
// to the choice among one frame's pulses, and end with PlayHaptics, which takes what
// HapticFeedback has recorded.
float Strength(HapticPulse p) {
  const Rumble r = RumbleOf(p);
  return std::max(r.low, r.high);
}

TEST(HapticRumble, PulsesRumbleAsStrongAndAsLongAsTheyAreMeant) {
  EXPECT_GT(Strength(HapticPulse::Heavy), Strength(HapticPulse::Medium));
  EXPECT_GT(RumbleOf(HapticPulse::Heavy).milliseconds, RumbleOf(HapticPulse::Medium).milliseconds);
  EXPECT_GT(Strength(HapticPulse::Warning), Strength(HapticPulse::Success));
  for (HapticPulse p :
       {HapticPulse::Heavy, HapticPulse::Medium, HapticPulse::Success, HapticPulse::Warning})
    EXPECT_GT(RumbleOf(HapticPulse::Failure).milliseconds, RumbleOf(p).milliseconds);
  for (HapticPulse p : {HapticPulse::Heavy, HapticPulse::Medium, HapticPulse::Success,
                        HapticPulse::Warning, HapticPulse::Failure}) {
    const Rumble r = RumbleOf(p);
    EXPECT_GT(r.milliseconds, 0u);
    // A strength is a share of a motor's full drive: input_test.cpp expects it times 65535, so
    // more than 1 would not fit SDL's 16-bit value.
    EXPECT_LE(std::max(r.low, r.high), 1.0f);
  }
}

TEST(HapticRumble, AFramePlaysItsStrongestPulseThenTheLongest) {
  EXPECT_FALSE(FrameRumble({}).has_value());
  const auto heavy = FrameRumble({HapticPulse::Medium, HapticPulse::Heavy, HapticPulse::Success});
  ASSERT_TRUE(heavy.has_value());
  EXPECT_EQ(heavy->milliseconds, RumbleOf(HapticPulse::Heavy).milliseconds);
  // Heavy and Failure drive a motor fully; the longer one wins.
  const auto failure = FrameRumble({HapticPulse::Heavy, HapticPulse::Failure});
  EXPECT_EQ(failure->milliseconds, RumbleOf(HapticPulse::Failure).milliseconds);
}

TEST(HapticRumble, WithoutAGamepadThePulsesAreTakenAndNothingPlays) {
  // The record is static and outlives a test, so it is cleared on both sides.
  HapticFeedback::Reset();
  HapticFeedback::Heavy();
  EXPECT_FALSE(PlayHaptics(nullptr).has_value());
  EXPECT_TRUE(HapticFeedback::Recorded().empty());
  HapticFeedback::Reset();
}

}  // namespace
