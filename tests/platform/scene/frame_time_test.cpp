// The frame time: the frame's dt wherever it is read, inside a physics step too, where the delta
// time reads the step length.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/core/time.h"
#include "tests/support/test_world.h"

namespace {

using Reads = std::vector<std::pair<float, float>>;  // (delta time, frame time)

struct ClockReader : Script {
  Reads inSteps, inFrames;
  void OnPhysicsStep() override { inSteps.push_back({Time::DeltaTime(), Time::FrameTime()}); }
  void OnFrame() override { inFrames.push_back({Time::DeltaTime(), Time::FrameTime()}); }
};

TEST(FrameTime, IsTheFramesDtInsidePhysicsStepsAndOutside) {
  TestWorld world;
  EXPECT_EQ(Time::FrameTime(), 0.0f);  // no frame yet
  auto& clock = world.engine().CreateNode("clock").AddComponent<ClockReader>();
  world.Step(0.05f);  // two steps of 0.02 s
  EXPECT_EQ(clock.inSteps, (Reads{{0.02f, 0.05f}, {0.02f, 0.05f}}));
  EXPECT_EQ(clock.inFrames, (Reads{{0.05f, 0.05f}}));
  world.Step(0.01f);  // the 0.01 s left over and this one make one more step
  EXPECT_EQ(clock.inSteps.back(), (std::pair{0.02f, 0.01f}));
  EXPECT_EQ(clock.inFrames.back(), (std::pair{0.01f, 0.01f}));
}

}  // namespace
