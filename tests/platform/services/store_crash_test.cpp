// The progress store under SIGKILL: a child process runs engine frames that write to the store
// and is killed at random moments; after each kill the file must pass SQLite's integrity check
// and hold exactly the frames that had ended, never part of a frame.
//
// The kill moment is counted in the child's own frames, not in wall-clock time from its start:
// after a random number of reported frames, plus a random part of the last frame's length. So
// every kill lands among frames on any machine, however slowly the child starts.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/platform/services/store_child.h"
#include "tests/platform/services/store_crash_layout.h"
#include "tests/platform/services/store_inspect.h"
#include "tests/support/test_world.h"

namespace {

constexpr int kKills = 40;
constexpr int kMaxFramesBeforeKill = 24;

class StoreCrashTest : public ::testing::Test {
 protected:
  TestWorld w;
  std::filesystem::path file = w.TempDir() / "settings.db";
  std::mt19937 random{20261223};

  // Runs the helper in `mode` until it has reported a random number of frames, then kills it
  // a random part of a frame later. The last frame it reported (0: none) comes back.
  int RunAndKill(const char* mode, int kill) {
    StoreChild child(STORE_CRASH_CHILD, {mode, file.string()});
    EXPECT_EQ(child.KillAfterRandomFrames(random, kMaxFramesBeforeKill), "") << "kill " << kill;
    return child.LastFrame();
  }
};

TEST_F(StoreCrashTest, AKillLeavesExactlyTheFramesThatEnded) {
  int stored = 0;  // frame number the store held before the run
  for (int i = 0; i < kKills; ++i) {
    const int lastReported = RunAndKill("frames", i);
    if (HasFailure()) return;
    const StoreContents c = InspectCopy(file, w.TempDir() / "inspect");
    ASSERT_EQ(c.integrity, "ok") << "kill " << i;
    // Ended frames are at least the last reported one (or what was stored before); the frame
    // the kill hit may have committed before it could report.
    const int ended = std::max(stored, lastReported);
    const long long frame = c.ValueOr(StoreCrash::FrameKey(0), 0);
    EXPECT_TRUE(frame == ended || frame == ended + 1)
        << "kill " << i << ": store at frame " << frame << ", last ended " << ended;
    if (frame == 0) {
      EXPECT_TRUE(c.values.empty()) << "kill " << i << ": part of the first frame";
    } else {
      EXPECT_EQ(c.values.size(), static_cast<std::size_t>(StoreCrash::kFrameKeys)) << "kill " << i;
      for (int k = 0; k < StoreCrash::kFrameKeys; ++k)
        EXPECT_EQ(c.ValueOr(StoreCrash::FrameKey(k), -1), frame)
            << "kill " << i << ": key " << k << " is from another frame";
    }
    stored = static_cast<int>(frame);
  }
  EXPECT_GE(stored, kKills) << "fewer frames ended than kills: the kills prove little";
}

TEST_F(StoreCrashTest, AKillNeverSplitsAPurchase) {
  int stored = 0;  // purchases the store held before the run
  for (int i = 0; i < kKills; ++i) {
    const int lastReported = RunAndKill("purchases", i);
    if (HasFailure()) return;
    const StoreContents c = InspectCopy(file, w.TempDir() / "inspect");
    ASSERT_EQ(c.integrity, "ok") << "kill " << i;
    const long long paid = c.ValueOr(StoreCrash::kPaidKey, StoreCrash::kPurchaseTotal);
    const long long granted = c.ValueOr(StoreCrash::kGrantedKey, 0);
    EXPECT_EQ(paid + StoreCrash::kPrice * granted, StoreCrash::kPurchaseTotal)
        << "kill " << i << ": " << paid << " left, " << granted << " granted";
    const int ended = std::max(stored, lastReported);
    EXPECT_TRUE(granted == ended || granted == ended + 1)
        << "kill " << i << ": " << granted << " granted, last ended frame " << ended;
    stored = static_cast<int>(granted);
  }
  EXPECT_GE(stored, kKills) << "fewer purchases ended than kills: the kills prove little";
}

}  // namespace
