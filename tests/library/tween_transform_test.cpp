// The facade's stepping loop on transform tweens: the first step inside the call, delays and
// captured start values, the extra frame before onComplete, shorter-arc rotations, liveness,
// stopping, scene loads and refusals.

#include <string>
#include <vector>

#include "library/move_transform.h"
#include "platform/scene/scene_builder.h"
#include "tests/library/tween_fixture.h"
#include "tests/support/case_names.h"

namespace {

using QuentoUtilities::Quento;
using namespace tween_test;

// kFrame is 1/60 s, so over a duration of 0.3 s the first step covers (1/60) / 0.3 = 1/18 of the
// way, which puts x at about 0.167 out of 3.
struct FirstStepCase {
  float delay;
  float expectedFraction;  // of the way covered when the call returns
};

class FirstStep : public TweenTest, public ::testing::WithParamInterface<FirstStepCase> {};

// Reads the position before the world has stepped, so whatever movement it finds was made by the
// call itself. The handle is non-empty even when the delay holds back the first write.
TEST_P(FirstStep, RunsInsideTheCallUnlessDelayed) {
  const FirstStepCase c = GetParam();
  TaskHandle h = Quento::Position(node, Vec3(3, 0, 0), 0.3f, c.delay);
  EXPECT_FALSE(h.IsEmpty());
  EXPECT_NEAR(node->Position().x, 3.0f * c.expectedFraction, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Delays, FirstStep,
                         ::testing::Values(FirstStepCase{0.0f, kFrame / 0.3f},
                                           FirstStepCase{-1.0f, kFrame / 0.3f},
                                           FirstStepCase{0.5f, 0.0f}),
                         [](const auto& info) { return "Delay" + NameWord(info.param.delay); });

TEST_F(TweenTest, ExactEndAndOnCompleteComeOneFrameAfterTheEndIsFirstReached) {
  const Vec3 end(0, 2, 0);
  Quento::LocalPosition(node, end, 0.1f, 0, done.Callback());
  long reached = -1;
  for (int i = 0; i < 20 && done.calls == 0; ++i) {
    // Looks before stepping, so the frame noted is the one whose write first gave the end. The
    // comparison has no tolerance: a value that is merely close does not count as reached.
    if (reached < 0 && node->LocalPosition() == end) reached = Time::FrameCount();
    w.Step();
  }
  ASSERT_GE(reached, 0);
  EXPECT_EQ(done.calls, 1);
  EXPECT_EQ(done.frame, reached + 1);
  EXPECT_EQ(node->LocalPosition(), end);
  w.Steps(3);
  EXPECT_EQ(done.calls, 1);
  EXPECT_EQ(HostTasks(), 0u);
}

TEST_F(TweenTest, ZeroOrNegativeDurationWritesTheEndAtOnceAndCompletesNextFrame) {
  for (float duration : {0.0f, -1.0f}) {
    Completion c;
    // Puts the node back at zero, as the end left by the first duration would otherwise satisfy
    // the check for the second without a write.
    node->SetLocalPosition(Vec3::Zero());
    Quento::LocalPosition(node, Vec3(5, 5, 5), duration, 0, c.Callback());
    EXPECT_EQ(node->LocalPosition(), Vec3(5, 5, 5));
    EXPECT_EQ(c.calls, 0);
    w.Step();
    EXPECT_EQ(c.calls, 1);
  }
}

TEST_F(TweenTest, DelayedTweenStartsFromTheValueCapturedAtTheCall) {
  node->SetPosition(Vec3(1, 0, 0));
  Quento::Position(node, Vec3(1, 0, 6), 1.0f, 0.5f);
  w.Steps(15);
  node->SetPosition(Vec3(50, 50, 50));  // moved by someone else during the wait
  // 15 + 14 = 29 frames make about 0.483 s, still short of the 0.5 s delay, so the foreign
  // position must be intact.
  w.Steps(14);
  EXPECT_EQ(node->Position(), Vec3(50, 50, 50));
  w.Step();  // 0.5 s after the call: the wait ends
  // The first step interpolates from (1, 0, 0) again.
  EXPECT_THAT(node->Position(), Vec3Near(Vec3(1, 0, 6.0f * kFrame), 1e-3f));
}

TEST_F(TweenTest, AddMembersFixTheirEndAtTheCall) {
  node->SetLocalPosition(Vec3(2, 1, 0));
  // The end is (2, 1, 0) + (0, 1, 0) = (2, 2, 0). Were it worked out when the delay ends, the move
  // to (9, 9, 9) would make it (9, 10, 9).
  Quento::LocalPositionAdd(node, Vec3(0, 1, 0), 0.5f, 0.2f, done.Callback());
  node->SetLocalPosition(Vec3(9, 9, 9));
  w.RunFor(1.0f);
  EXPECT_EQ(done.calls, 1);
  EXPECT_EQ(node->LocalPosition(), Vec3(2, 2, 0));

  SceneNode& parent = w.engine().CreateNode("Parent");
  parent.SetPosition(Vec3(10, 0, 0));
  node->SetParent(&parent);
  // Under a parent at x = 10 this local position is x = 11 in the world. PositionAdd works in
  // world space and must end at (11, -3, 0), with the parent's offset still in it.
  node->SetLocalPosition(Vec3(1, 0, 0));
  Quento::PositionAdd(node, Vec3(0, -3, 0), 0.2f);
  w.RunFor(0.5f);
  EXPECT_EQ(node->Position(), Vec3(11, -3, 0));
}

// 270 degrees is reached as -90, so half-way is -45 and not 135. 360 degrees is the starting
// rotation again, where a full spin would show as 180 half-way.
struct ArcCase {
  Vec3 end;
  float halfWayYaw;  // signed angle about Y half-way, degrees
};

class ShorterArc : public TweenTest, public ::testing::WithParamInterface<ArcCase> {};

TEST_P(ShorterArc, LocalEulerTakesTheShorterWay) {
  const ArcCase c = GetParam();
  Quento::LocalEuler(node, c.end, 1.0f, 0, done.Callback());
  w.RunFor(0.5f - kFrame);  // 30 steps counted with the one inside the call
  EXPECT_THAT(node->LocalRotation(), QuatNear(Quat::AngleAxis(c.halfWayYaw, Vec3::Up()), 0.5f));
  w.RunFor(0.6f);
  EXPECT_EQ(done.calls, 1);
  EXPECT_THAT(node->LocalRotation(), QuatNear(Quat::Euler(c.end)));
}

INSTANTIATE_TEST_SUITE_P(Angles, ShorterArc,
                         ::testing::Values(ArcCase{Vec3(0, 90, 0), 45.0f},
                                           ArcCase{Vec3(0, 270, 0), -45.0f},
                                           ArcCase{Vec3(0, 360, 0), 0.0f}),
                         [](const auto& info) { return "To" + NameWord(info.param.end); });

// The right operand of a product is applied first. A world turn therefore stands left of the
// parent's rotation and a local one right of it; with the parent tilted by 90 degrees about Z the
// two results differ.
TEST_F(TweenTest, WorldAddTurnsAboutWorldAxesLocalAddAboutTheParents) {
  SceneNode& parent = w.engine().CreateNode("Tilted");
  parent.SetRotation(Quat::Euler(0, 0, 90));
  node->SetParent(&parent, false);
  SceneNode& other = w.engine().CreateNode("Other", &parent);

  Quento::EulerAdd(node, Vec3(0, 90, 0), 0.2f);
  Quento::LocalEulerAdd(&other, Vec3(0, 90, 0), 0.2f);
  w.RunFor(0.5f);
  EXPECT_THAT(node->Rotation(), QuatNear(Quat::Euler(0, 90, 0) * parent.Rotation()));
  EXPECT_THAT(other.LocalRotation(), QuatNear(Quat::Euler(0, 90, 0)));
  EXPECT_THAT(other.Rotation(), QuatNear(parent.Rotation() * Quat::Euler(0, 90, 0)));
}

TEST_F(TweenTest, ExplicitStartScaleJumpsAtTheFirstStep) {
  node->SetLocalScale(Vec3(4, 4, 4));
  // The scale of 4 plays no part: the first step writes (1/60) / 0.5 = 1/30, about 0.033, on each
  // axis.
  Quento::Scale(node, Vec3::Zero(), Vec3::One(), 0.5f);
  EXPECT_THAT(node->LocalScale(), Vec3Near(Vec3::One() * (kFrame / 0.5f)));
  w.RunFor(0.25f);
  EXPECT_THAT(node->LocalScale(), Vec3Near(Vec3::One() * (16 * kFrame / 0.5f), 1e-3f));
}

TEST_F(TweenTest, ScaleMultiplyReadsTheScaleAtEachCall) {
  node->SetLocalScale(Vec3(1, 2, 3));
  Quento::ScaleMultiply(node, 2, 0.3f);
  // Nine frames and the step inside the call put the first tween at 10/18 of its way, so the scale
  // read next is about (1.56, 3.11, 4.67). The second tween starts from that and aims at its
  // double, not at the (2, 4, 6) of the first.
  w.RunFor(0.15f);
  const Vec3 mid = node->LocalScale();
  Quento::ScaleMultiply(node, 2, 0.3f);
  w.RunFor(1.0f);
  // The second call wrote last each frame and ended at twice the scale it read.
  EXPECT_THAT(node->LocalScale(), Vec3Near(mid * 2, 1e-4f));
}

struct ScaleTo0Case {
  bool disableObject;
  bool activeAfter;
};

class ScaleTo0 : public TweenTest, public ::testing::WithParamInterface<ScaleTo0Case> {};

// The captured flag starts false, so finding it true proves both that onComplete ran and that the
// node was still active then. The scale stops at 0.001 on each axis instead of zero.
TEST_P(ScaleTo0, EndsNearZeroAndDeactivatesAfterOnComplete) {
  bool activeInCallback = false;
  Quento::ScaleTo0(node, 0.2f, 0, GetParam().disableObject,
                   [&] { activeInCallback = node->ActiveSelf(); });
  w.RunFor(0.5f);
  EXPECT_EQ(node->LocalScale(), Vec3(0.001f, 0.001f, 0.001f));
  EXPECT_TRUE(activeInCallback);
  EXPECT_EQ(node->ActiveSelf(), GetParam().activeAfter);
}

INSTANTIATE_TEST_SUITE_P(Flags, ScaleTo0,
                         ::testing::Values(ScaleTo0Case{true, false}, ScaleTo0Case{false, true}),
                         [](const auto& info) {
                           return info.param.disableObject ? "DisableObject" : "KeepObjectActive";
                         });

TEST_F(TweenTest, InterpDeliversFallingValuesEndingAtTheEndWithoutAnExtraCall) {
  std::vector<float> values;
  Quento::Interp([&](float v) { values.push_back(v); }, 60, 2, 0.4f, 0, done.Callback());
  ASSERT_EQ(values.size(), 1u);
  EXPECT_NEAR(values[0], 60 - 58 * kFrame / 0.4f, 1e-4f);
  while (done.calls == 0 && values.size() < 100) w.Step();
  const std::size_t calls = values.size();
  EXPECT_FLOAT_EQ(values.back(), 2.0f);
  // Strictly falling values rule out a repeated end value, which a second delivery of 2 would
  // produce.
  for (std::size_t i = 1; i < calls; ++i) EXPECT_LT(values[i], values[i - 1]);
  // The frame of onComplete made no call of the callback.
  EXPECT_EQ(done.frame, Time::FrameCount());
  w.Step();
  EXPECT_EQ(values.size(), calls);
}

TEST_F(TweenTest, StoppedTweenNeitherWritesNorCompletes) {
  TaskHandle h = Quento::LocalPosition(node, Vec3(10, 0, 0), 0.5f, 0, done.Callback());
  w.Step();
  TaskHost::StopOne(h);
  const Vec3 at = node->LocalPosition();
  w.RunFor(1.0f);
  EXPECT_EQ(node->LocalPosition(), at);
  EXPECT_EQ(done.calls, 0);
}

// About 26 of the 30 frames have passed at the second count of tasks and 38 at the third. Losing
// the node does not end this task; running out of duration does.
TEST_F(TweenTest, PositionOfANodeDestroyedHalfWayCountsOnThenEndsWithoutOnComplete) {
  Quento::Position(node, Vec3(0, 10, 0), 0.5f, 0, done.Callback());
  w.RunFor(0.2f);
  w.engine().Destroy(*node);
  w.Step();  // swept at the end of this frame
  EXPECT_EQ(HostTasks(), 1u);
  w.RunFor(0.2f);
  EXPECT_EQ(HostTasks(), 1u);  // still counting towards t = 1
  w.RunFor(0.2f);
  EXPECT_EQ(HostTasks(), 0u);
  EXPECT_EQ(done.calls, 0);
}

// Building the operation by hand lets the node go between the constructor and Execute. StartTask
// runs the first step at once and that ends the task without waiting out the 0.5 s delay, yet the
// handle returned is not empty.
TEST_F(TweenTest, PositionOfANodeAlreadyGoneEndsInsideTheStart) {
  QuentoUtilities::Move::Position op(*node, Vec3(1, 1, 1), 1.0f, 0.5f, done.Callback());
  w.engine().Destroy(*node);
  w.Step();
  EXPECT_FALSE(TaskHost::Instance()->StartTask(op.Execute()).IsEmpty());
  EXPECT_EQ(HostTasks(), 0u);
  w.RunFor(2.0f);
  EXPECT_EQ(done.calls, 0);
}

TEST_F(TweenTest, OtherTransformTweensEndAtTheirNextWriteOnceTheNodeIsGone) {
  Quento::LocalPosition(node, Vec3(1, 0, 0), 1.0f, 0, done.Callback());
  Quento::LocalEuler(node, Vec3(0, 90, 0), 1.0f, 0, done.Callback());
  Quento::Euler(node, Vec3(0, 90, 0), 1.0f, 0, done.Callback());
  Quento::Scale(node, Vec3(2, 2, 2), 1.0f, 0, done.Callback());
  EXPECT_EQ(HostTasks(), 4u);
  w.engine().Destroy(*node);
  // The first step lets the engine remove the node and the second gives the tweens a write to end
  // on. All four share one completion, so a single stray onComplete would be counted.
  w.Step();
  w.Step();
  EXPECT_EQ(HostTasks(), 0u);
  w.RunFor(1.5f);
  EXPECT_EQ(done.calls, 0);
}

TEST_F(TweenTest, AnInactiveNodeKeepsBeingWritten) {
  node->SetActive(false);
  Quento::LocalPosition(node, Vec3(0, 0, 1), 0.2f, 0, done.Callback());
  w.RunFor(0.5f);
  EXPECT_EQ(node->LocalPosition(), Vec3(0, 0, 1));
  EXPECT_EQ(done.calls, 1);
}

// Starts a tween from its per-frame hook once.
class Starter : public Script {
 public:
  SceneNode* target = nullptr;
  // Without this guard each frame would start another tween from wherever the node had got to.
  bool started = false;
  void OnFrame() override {
    if (started) return;
    started = true;
    Quento::LocalPosition(target, Vec3(60, 0, 0), 1.0f);
  }
};

// 60 units over 1 s are one unit a frame. An x of 2 after the first frame would mean that the host
// had stepped the new task again in the frame that started it.
TEST_F(TweenTest, TweenStartedInAPerFrameHookStepsOnceInThatFrame) {
  SceneNode& starter = w.engine().CreateNode("Starter");
  starter.AddComponent<Starter>().target = node;
  w.Step();  // first frame of the script: the call and its first step
  EXPECT_NEAR(node->LocalPosition().x, 1.0f, 1e-4f);
  w.Step();
  EXPECT_NEAR(node->LocalPosition().x, 2.0f, 1e-4f);
}

TEST(TweenScenes, FirstCallCreatesTheHostAndASceneLoadEndsEveryTween) {
  TestWorld w;
  w.engine().SetBuildList({{.name = "A", .file = "", .build = [](SceneBuilder&) {}},
                           {.name = "Game", .file = "", .build = [](SceneBuilder&) {}}});
  w.engine().LoadScene(0);
  w.Step();
  EXPECT_EQ(w.engine().FindNode("Coroutine Manager"), nullptr);
  SceneNode& n = w.engine().CreateNode("N");
  Completion a, b;
  Quento::Position(&n, Vec3(1, 1, 1), 1.0f, 0, a.Callback());
  // This tween is still in its delay while the other one is moving. It has no node that could be
  // lost, so what ends it is the loss of its host with the scene.
  Quento::Interp([](float) {}, 0, 1, 1.0f, 0.5f, b.Callback());
  EXPECT_NE(w.engine().FindNode("Coroutine Manager"), nullptr);
  w.engine().LoadScene("Game");
  w.Step();
  w.RunFor(2.0f);
  EXPECT_EQ(a.calls + b.calls, 0);
  EXPECT_EQ(w.engine().FindNode("Coroutine Manager"), nullptr);
}

TEST(TweenRefusals, EmptyTargetsAndMissingCallbacksAreRefused) {
  TestWorld w;
  w.Step();
  Completion done;
  // The lambdas capture nothing, so they convert to plain function pointers; the completion has to
  // come in as an argument.
  const std::vector<std::pair<std::string, TaskHandle (*)(QuentoUtilities::Callback)>> calls = {
      {"Quento.Position: the target is empty",
       [](QuentoUtilities::Callback c) { return Quento::Position(nullptr, Vec3(), 1, 0, c); }},
      {"Quento.LocalEuler: the target is empty",
       [](QuentoUtilities::Callback c) { return Quento::LocalEuler(nullptr, Vec3(), 1, 0, c); }},
      {"Quento.ScaleTo0: the target is empty",
       [](QuentoUtilities::Callback c) { return Quento::ScaleTo0(nullptr, 1, 0, true, c); }},
      {"Quento.Interp: the callBack is empty",
       [](QuentoUtilities::Callback c) { return Quento::Interp({}, 0, 1, 1, 0, c); }},
  };
  for (const auto& [message, call] : calls) {
    EXPECT_TRUE(call(done.Callback()).IsEmpty()) << message;
    EXPECT_EQ(w.log.Count(LogLevel::Error, message), 1) << message;
  }
  w.RunFor(1.5f);
  EXPECT_EQ(done.calls, 0);
  EXPECT_EQ(w.engine().FindNode("Coroutine Manager"), nullptr);
}

}  // namespace
