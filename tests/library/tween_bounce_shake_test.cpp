// Bounces (two phases, from-zero activation) and shakes (swing sequence, read-back at each
// swing boundary, exact return to the start).

#include <vector>

#include "tests/library/tween_fixture.h"
#include "tests/support/case_names.h"

namespace {

using QuentoUtilities::Quento;
using namespace tween_test;

// Frames of 1/64 s make every shake segment below a whole number of frames, exactly.
constexpr float kBinaryFrame = 1.0f / 64.0f;

TEST_F(TweenTest, BounceGoesToValue1ThenBackAndCompletesOneFrameAfterSettling) {
  const Vec3 v1(2, 2, 2);
  std::vector<Vec3> scales;
  Quento::Bounce(node, v1, 0.3f, 0.2f, 0, done.Callback());
  scales.push_back(node->LocalScale());
  while (done.calls == 0 && scales.size() < 100) {
    w.Step();
    scales.push_back(node->LocalScale());
  }
  ASSERT_EQ(done.calls, 1);
  int atV1 = -1, firstBack = -1, framesAtV1 = 0;
  for (int i = 0; i < static_cast<int>(scales.size()); ++i) {
    if (scales[i] == v1) {
      ++framesAtV1;
      if (atV1 < 0) atV1 = i;
    }
    if (atV1 >= 0 && firstBack < 0 && scales[i] == Vec3::One()) firstBack = i;
  }
  EXPECT_EQ(framesAtV1, 1);             // value1 shows for exactly one frame
  EXPECT_NEAR(atV1, 0.3f * 60 - 1, 1);  // counted from the step inside the call
  EXPECT_NEAR(firstBack - atV1, 0.2f * 60, 1);
  EXPECT_EQ(static_cast<int>(scales.size()) - 1, firstBack + 1);  // onComplete one frame later
  for (int i = 1; i <= atV1; ++i) EXPECT_GT(scales[i].x, scales[i - 1].x);
  for (int i = atV1 + 1; i <= firstBack; ++i) EXPECT_LT(scales[i].x, scales[i - 1].x);
}

TEST_F(TweenTest, DelayedBounceFrom0ActivatesAtOnceKeepsTheScaleThenGrowsFromNearZero) {
  node->SetLocalScale(Vec3(3, 3, 3));
  node->SetActive(false);
  Quento::BounceFrom0(node, Vec3(4, 4, 4), 0.3f, 0.2f, 1.0f, done.Callback());
  EXPECT_TRUE(node->ActiveSelf());
  w.Steps(59);
  EXPECT_EQ(node->LocalScale(), Vec3(3, 3, 3));
  w.Step();  // the wait ends: first step from (0, 0, 0)
  EXPECT_THAT(node->LocalScale(), Vec3Near(Vec3(4, 4, 4) * (kFrame / 0.3f)));
  w.RunFor(1.0f);
  EXPECT_EQ(done.calls, 1);
  EXPECT_EQ(node->LocalScale(), Vec3(3, 3, 3));
}

TEST_F(TweenTest, BounceMultiplyFrom0LeavesAnInactiveNodeInactive) {
  node->SetLocalScale(Vec3(2, 2, 2));
  node->SetActive(false);
  Quento::BounceMultiplyFrom0(node, 1.5f, 0.1f, 0.1f, 0, done.Callback());
  EXPECT_FALSE(node->ActiveSelf());
  EXPECT_THAT(node->LocalScale(), Vec3Near(Vec3(3, 3, 3) * (kFrame / 0.1f)));
  w.RunFor(0.5f);
  EXPECT_EQ(done.calls, 1);
  EXPECT_FALSE(node->ActiveSelf());
  EXPECT_EQ(node->LocalScale(), Vec3(2, 2, 2));
}

TEST_F(TweenTest, BounceStartedDuringAnotherCapturesTheEnlargedScale) {
  Quento::Bounce(node, Vec3(2, 2, 2), 0.2f, 0.2f);
  w.RunFor(0.1f);
  const Vec3 enlarged = node->LocalScale();
  Completion second;
  Quento::Bounce(node, Vec3(5, 5, 5), 0.1f, 0.6f, 0, second.Callback());
  w.RunFor(1.0f);
  EXPECT_EQ(second.calls, 1);
  EXPECT_EQ(node->LocalScale(), enlarged);  // the second one wrote last
}

// One shake sampled at the frames where its segments end.
struct Sample {
  int frame;      // frames after the call (the call's own step is frame 0)
  int direction;  // +1: S*M, -1: S*M^-1, 0: S
};

struct ShakeCase {
  const char* name;
  bool ui;
  int swings;
  float duration;
  std::vector<Sample> samples;
  int completionFrame;
};

class ShakeSequence : public TweenTest, public ::testing::WithParamInterface<ShakeCase> {};

TEST_P(ShakeSequence, SwingsOnTheNodesOwnAxesAndReturnsExactly) {
  const ShakeCase& c = GetParam();
  node->SetLocalRotation(Quat::Euler(20, 30, 0));
  const Quat s = node->LocalRotation();
  const Quat m = c.ui ? Quat::Euler(0, 0, 15) : Quat::Euler(0.8f, 0.8f, 0.8f);
  w.Step(kBinaryFrame);  // the frame time inside the call
  if (c.ui)
    Quento::ShakingUI(node, 15, c.swings, c.duration, 0, done.Callback());
  else
    Quento::Shaking(node, Vec3(1, 1, 1), 0.8f, c.swings, c.duration, 0, done.Callback());
  int frame = 0;
  for (const Sample& sample : c.samples) {
    while (frame < sample.frame) {
      w.Step(kBinaryFrame);
      ++frame;
    }
    const Quat expected = sample.direction > 0 ? s * m : sample.direction < 0 ? s * m.Inverse() : s;
    EXPECT_THAT(node->LocalRotation(), QuatNear(expected, 1e-3f));
    EXPECT_EQ(done.calls, 0) << "frame " << frame;
  }
  while (frame < c.completionFrame) {
    w.Step(kBinaryFrame);
    ++frame;
  }
  EXPECT_EQ(done.calls, 1);
  EXPECT_EQ(node->LocalRotation(), s);
}

// Swing 0 takes half a swing time, the others a full one, the return half: with a swing of
// 1/8 s that is 4, 8, ..., 8, 4 frames; each boundary starts the next swing in the same frame.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShakeSequence,
    ::testing::Values(
        ShakeCase{
            "Five", false, 5, 0.625f, {{3, 1}, {11, -1}, {19, 1}, {27, -1}, {35, 1}, {39, 0}}, 40},
        ShakeCase{"One", false, 1, 0.125f, {{3, 1}, {7, 0}}, 8},
        ShakeCase{"UiThree", true, 3, 0.375f, {{3, 1}, {11, -1}, {19, 1}, {23, 0}}, 24}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, EachSwingStartsFromTheRotationReadBackFromTheNode) {
  w.Step(kBinaryFrame);
  Quento::ShakingUI(node, 10, 2, 0.25f);
  w.Steps(3, kBinaryFrame);  // swing 0 has ended at +10
  const Quat moved = Quat::Euler(0, 0, 40);
  node->SetLocalRotation(moved);  // someone else turns the node
  w.Step(kBinaryFrame);
  EXPECT_THAT(node->LocalRotation(),
              QuatNear(Quat::Lerp(moved, Quat::Euler(0, 0, -10), 0.125f), 1e-3f));
}

struct ShakeRefusal {
  bool ui;
  int swings;
};

class ShakeRefused : public TweenTest, public ::testing::WithParamInterface<ShakeRefusal> {};

TEST_P(ShakeRefused, FewerThanOneSwingIsRefused) {
  const ShakeRefusal c = GetParam();
  const Quat before = node->LocalRotation();
  TaskHandle h =
      c.ui ? Quento::ShakingUI(node, 10, c.swings, 0.3f, 0, done.Callback())
           : Quento::Shaking(node, Vec3(1, 1, 1), 10.0f, c.swings, 0.3f, 0, done.Callback());
  EXPECT_TRUE(h.IsEmpty());
  EXPECT_EQ(w.log.CountContaining(LogLevel::Error, "nbrOfShake must be at least 1"), 1);
  w.RunFor(0.5f);
  EXPECT_EQ(done.calls, 0);
  EXPECT_EQ(node->LocalRotation(), before);
}

INSTANTIATE_TEST_SUITE_P(Counts, ShakeRefused,
                         ::testing::Values(ShakeRefusal{false, 0}, ShakeRefusal{false, -2},
                                           ShakeRefusal{true, 0}),
                         [](const auto& info) {
                           return (info.param.ui ? "UiSwings" : "Swings") +
                                  NameWord(info.param.swings);
                         });

}  // namespace
