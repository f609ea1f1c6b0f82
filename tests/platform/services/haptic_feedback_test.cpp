// Haptic pulses honour the global flag and are recorded for the front end.

#include "platform/services/haptic_feedback.h"

#include <gtest/gtest.h>

namespace {

// The on/off flag and the record are static and shared by the whole process, so they are reset on
// both sides of each test. After a reset haptics are on, which the first test checks.
class HapticFeedbackTest : public ::testing::Test {
 protected:
  void SetUp() override { HapticFeedback::Reset(); }
  void TearDown() override { HapticFeedback::Reset(); }
};

TEST_F(HapticFeedbackTest, PulsesAreRecordedWhileOnAndDroppedWhileOff) {
  EXPECT_TRUE(HapticFeedback::HapticsActive());
  HapticFeedback::Heavy();
  HapticFeedback::Medium();
  HapticFeedback::SetHapticsActive(false);
  // Dropped for good: switching haptics on again does not bring this pulse back.
  HapticFeedback::Warning();
  HapticFeedback::SetHapticsActive(true);
  HapticFeedback::Success();
  HapticFeedback::Failure();
  // TakeRecorded hands the pulses over and empties the record, as the next check shows.
  EXPECT_EQ(HapticFeedback::TakeRecorded(),
            (std::vector<HapticPulse>{HapticPulse::Heavy, HapticPulse::Medium, HapticPulse::Success,
                                      HapticPulse::Failure}));
  EXPECT_TRUE(HapticFeedback::Recorded().empty());
}

TEST_F(HapticFeedbackTest, AnUndrainedRecordKeepsOnlyTheLatestPulses) {
  for (std::size_t i = 0; i < HapticFeedback::kMaxRecorded; ++i) HapticFeedback::Medium();
  // One pulse beyond the limit: the size stays at kMaxRecorded and the newest entry is present, so
  // a Medium made room for it.
  HapticFeedback::Failure();
  ASSERT_EQ(HapticFeedback::Recorded().size(), HapticFeedback::kMaxRecorded);
  EXPECT_EQ(HapticFeedback::Recorded().back(), HapticPulse::Failure);
}

}  // namespace
