// Every member of the facade in every form, with literal arguments as a caller writes them
// (ints, doubles and floats mixed, braced values): this file compiling is half the test. Each
// form is also run, bare, with a delay and with a delay and onComplete, and the value it leaves
// shows which reading of the numbers the call got.

#include <functional>
#include <string>

#include "platform/ui/mesh_renderer.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "tests/library/tween_fixture.h"

namespace {

using QuentoUtilities::Callback;
using QuentoUtilities::GradientCreator;
using QuentoUtilities::Quento;
using QuentoUtilities::UI::GradientUI;
using namespace tween_test;

using Call = std::function<TaskHandle(SceneNode*)>;
using CallWithDone = std::function<TaskHandle(SceneNode*, Callback)>;

// One row of the table: three ways to call the same overload, and one check that holds for the end
// state of all three. The numbers may differ between the calls as long as the end value doesn't.
struct FormCase {
  const char* name;
  Call bare;                               // required arguments only
  Call delayed;                            // with a delay
  CallWithDone full;                       // with a delay and onComplete
  std::function<void(SceneNode&)> expect;  // the target once the tween is over
};

// A target every member accepts: position (1, 2, 3), scale (2, 2, 2), no rotation, a UiRect at
// (5, 5), a white UiImage filled to 0.3 and a white mesh material.
SceneNode& MakeTarget(Engine& engine, const std::string& name) {
  // The node has no parent, so its local and world values are the same and the local checks below
  // also serve the world-space members.
  SceneNode& n = engine.CreateNode(name);
  n.SetLocalPosition(Vec3(1, 2, 3));
  // A scale of 2 keeps absolute and relative calls apart: scaling to 3 and multiplying by 1.5 both
  // end at 3, while reading 1.5 as an absolute scale would end at 1.5.
  n.SetLocalScale(Vec3(2, 2, 2));
  // A non-zero start makes PositionUI and PositionAddUI end in different places: (10, 20) for the
  // first and (15, 25) for the second.
  n.AddComponent<UiRect>().anchoredPosition = Vec2(5, 5);
  n.AddComponent<UiImage>().SetFillAmount(0.3f);
  n.AddComponent<MeshRenderer>();
  return n;
}

// Red at the start (0) and blue at the end (1), the two keys that span the whole gradient.
ColorGradient RedToBlue() {
  ColorGradient g;
  g.colorKeys = {{Color(1, 0, 0, 1), 0.0f}, {Color(0, 0, 1, 1), 1.0f}};
  return g;
}

Vec3 LocalPos(SceneNode& n) {
  return n.LocalPosition();
}
// In degrees and derived from the rotation, so it is compared with a small tolerance.
float AngleZ(SceneNode& n) {
  return n.LocalEulerAngles().z;
}
// The component is used without a null check, so this needs a node from MakeTarget. The same goes
// for ImageColor.
Color MaterialColor(SceneNode& n) {
  return n.GetComponent<MeshRenderer>()->Material().color;
}
Color ImageColor(SceneNode& n) {
  return n.GetComponent<UiImage>()->color;
}

// Compares channel by channel, so a failure names the channel that is off, and allows the rounding
// of an interpolated colour.
void ExpectColor(Color a, Color b) {
  EXPECT_NEAR(a.r, b.r, 1e-4f);
  EXPECT_NEAR(a.g, b.g, 1e-4f);
  EXPECT_NEAR(a.b, b.b, 1e-4f);
  EXPECT_NEAR(a.a, b.a, 1e-4f);
}

// The node ends at Euler angles `e` (degrees).
std::function<void(SceneNode&)> EndsTurnedTo(Vec3 e) {
  // Compares rotations and not angles, since different Euler triples can describe the same turn.
  // The vector is captured by value because the check is kept in the table long after this call
  // returns.
  return [e](SceneNode& n) { EXPECT_THAT(n.LocalRotation(), QuatNear(Quat::Euler(e))); };
}
std::function<void(SceneNode&)> EndsAtScale(float s) {
  return [s](SceneNode& n) { EXPECT_THAT(n.LocalScale(), Vec3Near(Vec3(s, s, s))); };
}
std::function<void(SceneNode&)> EndsAt(Vec3 p) {
  // Reads the local position. For Position and PositionAdd this is also the world position, as the
  // targets are root nodes.
  return [p](SceneNode& n) { EXPECT_THAT(LocalPos(n), Vec3Near(p)); };
}

// One row for each overload. Durations come before the delay, and onComplete follows the delay.
// Keep each form's total under the 3 seconds that the test runs: the full BounceFrom0 takes two
// legs of 1 second after a delay of 0.5, so 2.5. The mix of 1, 0.5 and 0.5f is deliberate, because
// each must convert without making the overload ambiguous.
const FormCase kForms[] = {
    {"LocalPosition", [](SceneNode* n) { return Quento::LocalPosition(n, Vec3(4, 5, 6), 1); },
     [](SceneNode* n) {
       // The braces name no type, so the overload must be found from the parameter alone. Int
       // literals are allowed inside them because their values are constants that convert exactly;
       // an int variable would be a narrowing error. Here 0.5 is the duration and 1 the delay.
       return Quento::LocalPosition(n, {4, 5, 6}, 0.5, 1);
     },
     [](SceneNode* n, Callback c) { return Quento::LocalPosition(n, Vec3(4, 5, 6), 1.0f, 0.5, c); },
     EndsAt({4, 5, 6})},
    {"LocalPositionFromStart",
     [](SceneNode* n) { return Quento::LocalPosition(n, Vec3(0, 0, 0), Vec3(4, 5, 6), 1); },
     [](SceneNode* n) {
       // A second braced vector selects the overload with a start value: from (0, 0, 0) to (4, 5,
       // 6). Reading the two the other way round would leave the node at the origin.
       return Quento::LocalPosition(n, {0, 0, 0}, {4, 5, 6}, 0.5, 0.25f);
     },
     [](SceneNode* n, Callback c) {
       return Quento::LocalPosition(n, Vec3::Zero(), Vec3(4, 5, 6), 1, 1, c);
     },
     EndsAt({4, 5, 6})},
    {"LocalPositionAdd", [](SceneNode* n) { return Quento::LocalPositionAdd(n, Vec3(1, 0, 0), 1); },
     [](SceneNode* n) {
       // Relative to where the node is: (1, 2, 3) plus (1, 0, 0) ends at (2, 2, 3).
       return Quento::LocalPositionAdd(n, {1, 0, 0}, 0.5, 0.5);
     },
     [](SceneNode* n, Callback c) {
       // The literal 0 must be taken as a delay of no time, with the callback still in the place
       // after it.
       return Quento::LocalPositionAdd(n, {1, 0, 0}, 1, 0, c);
     },
     EndsAt({2, 2, 3})},
    {"Position", [](SceneNode* n) { return Quento::Position(n, Vec3(0, 10, 0), 0.5); },
     [](SceneNode* n) {
       return Quento::Position(n, {0, 10, 0}, 1, 0.5f);
     },
     [](SceneNode* n, Callback c) {
       return Quento::Position(n, {0, 10, 0}, 0.3, 0, c);
     },
     EndsAt({0, 10, 0})},
    {"PositionFromStart",
     [](SceneNode* n) { return Quento::Position(n, Vec3(9, 9, 9), Vec3(0, 10, 0), 1); },
     [](SceneNode* n) {
       // The start (9, 9, 9) is neither the target's own position nor the end value, so a node
       // left there shows that start and end were swapped or that the tween never ran.
       return Quento::Position(n, {9, 9, 9}, {0, 10, 0}, 1, 1);
     },
     [](SceneNode* n, Callback c) {
       return Quento::Position(n, {9, 9, 9}, {0, 10, 0}, 1, 0.5, c);
     },
     EndsAt({0, 10, 0})},
    {"PositionAdd", [](SceneNode* n) { return Quento::PositionAdd(n, Vec3(0, -3, 0), 0.2); },
     [](SceneNode* n) {
       // The y value goes below zero: 2 - 3 = -1, giving (1, -1, 3).
       return Quento::PositionAdd(n, {0, -3, 0}, 0.2f, 1.5);
     },
     [](SceneNode* n, Callback c) {
       return Quento::PositionAdd(n, {0, -3, 0}, 1, 1, c);
     },
     EndsAt({1, -1, 3})},
    {"LocalEuler", [](SceneNode* n) { return Quento::LocalEuler(n, Vec3(0, 90, 0), 1); },
     [](SceneNode* n) {
       return Quento::LocalEuler(n, {0, 90, 0}, 0.5, 0.5);
     },
     [](SceneNode* n, Callback c) {
       return Quento::LocalEuler(n, {0, 90, 0}, 1.0f, 0, c);
     },
     EndsTurnedTo({0, 90, 0})},
    {"LocalEulerFromStart",
     [](SceneNode* n) { return Quento::LocalEuler(n, Vec3(0, 0, 30), Vec3(0, 90, 0), 1); },
     [](SceneNode* n) {
       // The 30 degrees about z belong to the start only. The end is exactly (0, 90, 0), so
       // nothing of the start rotation may remain.
       return Quento::LocalEuler(n, {0, 0, 30}, {0, 90, 0}, 1, 0.5);
     },
     [](SceneNode* n, Callback c) {
       return Quento::LocalEuler(n, {0, 0, 30}, {0, 90, 0}, 0.5, 1, c);
     },
     EndsTurnedTo({0, 90, 0})},
    {"LocalEulerAdd", [](SceneNode* n) { return Quento::LocalEulerAdd(n, Vec3(0, 0, 45), 1); },
     [](SceneNode* n) {
       // The target starts without rotation, so the angle added is also the angle it ends at.
       return Quento::LocalEulerAdd(n, {0, 0, 45}, 1, 1);
     },
     [](SceneNode* n, Callback c) {
       return Quento::LocalEulerAdd(n, {0, 0, 45}, 0.5, 0.5, c);
     },
     EndsTurnedTo({0, 0, 45})},
    {"Euler", [](SceneNode* n) { return Quento::Euler(n, Vec3(90, 0, 0), 1); },
     [](SceneNode* n) {
       return Quento::Euler(n, {90, 0, 0}, 1, 0.5);
     },
     [](SceneNode* n, Callback c) {
       return Quento::Euler(n, {90, 0, 0}, 0.5f, 0.5f, c);
     },
     EndsTurnedTo({90, 0, 0})},
    {"EulerFromStart", [](SceneNode* n) { return Quento::Euler(n, Vec3(), Vec3(90, 0, 0), 1); },
     [](SceneNode* n) {
       // The start equals the target's own rotation, so this row ends as Euler does. What it tests
       // is the choice of the overload with two vectors.
       return Quento::Euler(n, {0, 0, 0}, {90, 0, 0}, 1, 1);
     },
     [](SceneNode* n, Callback c) {
       return Quento::Euler(n, {0, 0, 0}, {90, 0, 0}, 1, 0, c);
     },
     EndsTurnedTo({90, 0, 0})},
    {"EulerAdd", [](SceneNode* n) { return Quento::EulerAdd(n, Vec3(0, 90, 0), 0.2); },
     [](SceneNode* n) {
       return Quento::EulerAdd(n, {0, 90, 0}, 0.2, 1);
     },
     [](SceneNode* n, Callback c) {
       return Quento::EulerAdd(n, {0, 90, 0}, 1, 1, c);
     },
     EndsTurnedTo({0, 90, 0})},
    {"Scale", [](SceneNode* n) { return Quento::Scale(n, Vec3(3, 3, 3), 1); },
     [](SceneNode* n) {
       return Quento::Scale(n, {3, 3, 3}, 0.5, 1);
     },
     [](SceneNode* n, Callback c) {
       return Quento::Scale(n, {3, 3, 3}, 0.5f, 0, c);
     },
     EndsAtScale(3)},
    {"ScaleFromStart", [](SceneNode* n) { return Quento::Scale(n, Vec3::Zero(), Vec3::One(), 1); },
     [](SceneNode* n) {
       // Start and end both differ from the target's scale of 2: it must jump to 0 and grow to 1,
       // not return to 2.
       return Quento::Scale(n, {0, 0, 0}, {1, 1, 1}, 0.5, 0.5);
     },
     [](SceneNode* n, Callback c) {
       return Quento::Scale(n, {0, 0, 0}, {1, 1, 1}, 1, 1, c);
     },
     EndsAtScale(1)},
    {"ScaleMultiply", [](SceneNode* n) { return Quento::ScaleMultiply(n, 1.5, 1); },
     [](SceneNode* n) { return Quento::ScaleMultiply(n, 1.5f, 0.3, 1); },
     [](SceneNode* n, Callback c) { return Quento::ScaleMultiply(n, 1.5, 1, 0.5, c); },
     EndsAtScale(3)},
    {"ScaleTo0", [](SceneNode* n) { return Quento::ScaleTo0(n, 0.2); },
     [](SceneNode* n) { return Quento::ScaleTo0(n, 0.2f, 1); },
     [](SceneNode* n, Callback c) { return Quento::ScaleTo0(n, 0.5, 0.5, true, c); },
     [](SceneNode& n) {
       // The scale stops at 0.001, not at 0. The tolerance of 1e-6 is tight enough to tell the two
       // apart.
       EXPECT_THAT(n.LocalScale(), Vec3Near(Vec3(0.001f, 0.001f, 0.001f), 1e-6f));
       // Switching the node off is the default: the first two forms don't pass the flag and the
       // third passes true.
       EXPECT_FALSE(n.ActiveSelf());
     }},
    {"ScaleTo0KeepingTheNode", [](SceneNode* n) { return Quento::ScaleTo0(n, 0.2, 0, false); },
     [](SceneNode* n) { return Quento::ScaleTo0(n, 1, 0.5, false); },
     [](SceneNode* n, Callback c) { return Quento::ScaleTo0(n, 0.5f, 0, false, c); },
     [](SceneNode& n) {
       // The same end scale as above, but with false for the flag, so the node must still be
       // active. The flag stands after the delay, which is why even the shortest form writes a
       // delay of 0.
       EXPECT_THAT(n.LocalScale(), Vec3Near(Vec3(0.001f, 0.001f, 0.001f), 1e-6f));
       EXPECT_TRUE(n.ActiveSelf());
     }},
    {"Bounce", [](SceneNode* n) { return Quento::Bounce(n, Vec3(3, 3, 3), 0.3, 0.2); },
     [](SceneNode* n) {
       // Two durations, one for each leg, then the delay: after 1 second the scale goes to 3 in
       // 0.3 seconds and back in 0.2. With one vector the second leg returns to the scale the node
       // had, which is 2.
       return Quento::Bounce(n, {3, 3, 3}, 0.3f, 0.2f, 1);
     },
     [](SceneNode* n, Callback c) {
       return Quento::Bounce(n, {3, 3, 3}, 0.5, 0.5, 0, c);
     },
     EndsAtScale(2)},
    {"BounceToASecondValue",
     [](SceneNode* n) { return Quento::Bounce(n, Vec3(3, 3, 3), Vec3(1, 1, 1), 0.3, 0.2); },
     [](SceneNode* n) {
       // With a second vector the return leg ends there, so the scale is 1 and not the earlier 2.
       return Quento::Bounce(n, {3, 3, 3}, {1, 1, 1}, 0.3, 0.2, 0.5);
     },
     [](SceneNode* n, Callback c) {
       return Quento::Bounce(n, {3, 3, 3}, {1, 1, 1}, 1, 1, 0, c);
     },
     EndsAtScale(1)},
    {"BounceFrom0", [](SceneNode* n) { return Quento::BounceFrom0(n, Vec3(3, 3, 3), 0.3, 0.2); },
     [](SceneNode* n) {
       // The bounce starts from zero but must end at the node's earlier scale of 2, so that scale
       // has to be read before it is overwritten with zero.
       return Quento::BounceFrom0(n, {3, 3, 3}, 0.3, 0.2, 1);
     },
     [](SceneNode* n, Callback c) {
       return Quento::BounceFrom0(n, {3, 3, 3}, 1, 1, 0.5, c);
     },
     EndsAtScale(2)},
    {"BounceFrom0ToASecondValue",
     [](SceneNode* n) { return Quento::BounceFrom0(n, Vec3(3, 3, 3), Vec3(1, 1, 1), 0.3, 0.2); },
     [](SceneNode* n) {
       // Three equal floats follow the vectors: first leg, second leg and delay. Nothing in their
       // types tells them apart, only their order.
       return Quento::BounceFrom0(n, {3, 3, 3}, {1, 1, 1}, 0.5f, 0.5f, 0.5f);
     },
     [](SceneNode* n, Callback c) {
       return Quento::BounceFrom0(n, {3, 3, 3}, {1, 1, 1}, 1, 1, 0, c);
     },
     EndsAtScale(1)},
    // One multiplier: back to the scale now. With a delay the onComplete is named too.
    {"BounceMultiply", [](SceneNode* n) { return Quento::BounceMultiply(n, 1.5, 0.3, 0.2); },
     [](SceneNode* n) { return Quento::BounceMultiply(n, 1.5, 0.3, 0.2, 0.5, nullptr); },
     [](SceneNode* n, Callback c) { return Quento::BounceMultiply(n, 2, 0.5f, 0.5f, 1, c); },
     EndsAtScale(2)},
    // Two multipliers: four numbers read as (m1, m2, d1, d2), ending at the scale now x m2.
    {"BounceMultiplyTwice",
     [](SceneNode* n) { return Quento::BounceMultiply(n, 1.5, 0.5, 0.25, 0.25); },
     [](SceneNode* n) { return Quento::BounceMultiply(n, 1.5, 0.5, 0.25, 0.25, 0.5); },
     [](SceneNode* n, Callback c) { return Quento::BounceMultiply(n, 2, 0.5f, 1, 1, 0, c); },
     EndsAtScale(1)},
    {"BounceMultiplyFrom0",
     [](SceneNode* n) { return Quento::BounceMultiplyFrom0(n, 1.5, 0.3, 0.2); },
     [](SceneNode* n) { return Quento::BounceMultiplyFrom0(n, 1.5f, 0.3f, 0.2f, 1, nullptr); },
     [](SceneNode* n, Callback c) { return Quento::BounceMultiplyFrom0(n, 2, 1, 1, 0, c); },
     EndsAtScale(2)},
    {"BounceMultiplyFrom0Twice",
     [](SceneNode* n) { return Quento::BounceMultiplyFrom0(n, 1.5, 0.5, 0.25, 0.25); },
     [](SceneNode* n) { return Quento::BounceMultiplyFrom0(n, 2, 0.5, 0.25, 0.25, 1); },
     [](SceneNode* n, Callback c) {
       // Two multipliers, two durations and a delay. Both multipliers apply to the scale before
       // the bounce, so it peaks at 2 x 1.5 = 3 and ends at 2 x 0.5 = 1. Taken from the zeroed
       // scale, both products would be 0.
       return Quento::BounceMultiplyFrom0(n, 1.5f, 0.5f, 0.25f, 0.25f, 0.5f, c);
     },
     EndsAtScale(1)},
    {"Shaking", [](SceneNode* n) { return Quento::Shaking(n, Vec3(1, 1, 1), 0.8, 5, 0.3); },
     [](SceneNode* n) {
       // The plain number after the axes selects this overload; the next row has a vector in that
       // place. A shake has to give the node back the rotation it had, so the expected end is no
       // rotation at all.
       return Quento::Shaking(n, {1, 1, 1}, 10, 2, 1, 0.5);
     },
     [](SceneNode* n, Callback c) {
       return Quento::Shaking(n, {0, 0, 1}, 0.8f, 5, 0.3f, 0, c);
     },
     EndsTurnedTo({0, 0, 0})},
    {"ShakingPerAxis",
     [](SceneNode* n) { return Quento::Shaking(n, Vec3(1, 1, 1), Vec3(0, 0, 10), 2, 0.5); },
     [](SceneNode* n) {
       return Quento::Shaking(n, {1, 1, 1}, {5, 0, 10}, 3, 1, 1);
     },
     [](SceneNode* n, Callback c) {
       // One braced list may mix a double with ints, as each constant converts by itself.
       return Quento::Shaking(n, {1, 1, 1}, {0.5, 0, 0}, 1, 0.2, 0.5, c);
     },
     EndsTurnedTo({0, 0, 0})},
    {"ShakingUI", [](SceneNode* n) { return Quento::ShakingUI(n, 15, 3, 0.6); },
     [](SceneNode* n) { return Quento::ShakingUI(n, 15.0f, 3, 0.6f, 1); },
     [](SceneNode* n, Callback c) { return Quento::ShakingUI(n, 10, 2, 1, 0.5, c); },
     EndsTurnedTo({0, 0, 0})},
    {"PositionUI", [](SceneNode* n) { return Quento::PositionUI(n, Vec2(10, 20), 1); },
     [](SceneNode* n) {
       // Two values in the braces make a Vec2. This changes the anchoredPosition of the UiRect,
       // which is what the check reads, and not the node's position.
       return Quento::PositionUI(n, {10, 20}, 0.5, 0.5);
     },
     [](SceneNode* n, Callback c) {
       return Quento::PositionUI(n, {10, 20}, 1, 1, c);
     },
     [](SceneNode& n) { EXPECT_EQ(n.GetComponent<UiRect>()->anchoredPosition, Vec2(10, 20)); }},
    {"PositionUIFromStart",
     [](SceneNode* n) { return Quento::PositionUI(n, Vec2(0, 0), Vec2(10, 20), 1); },
     [](SceneNode* n) {
       // The start (0, 0) replaces the target's (5, 5) and adds nothing to the end: the result is
       // (10, 20), not (15, 25).
       return Quento::PositionUI(n, {0, 0}, {10, 20}, 0.5, 1);
     },
     [](SceneNode* n, Callback c) {
       return Quento::PositionUI(n, {0, 0}, {10, 20}, 1, 0.5f, c);
     },
     [](SceneNode& n) { EXPECT_EQ(n.GetComponent<UiRect>()->anchoredPosition, Vec2(10, 20)); }},
    {"PositionAddUI", [](SceneNode* n) { return Quento::PositionAddUI(n, Vec3(10, 20, 99), 1); },
     [](SceneNode* n) {
       // The offset is a Vec3, but an anchored position has two axes, so the 99 has no effect: (5,
       // 5) plus (10, 20) gives (15, 25). The next form passes 0 for z and must end at the same
       // point.
       return Quento::PositionAddUI(n, {10, 20, 99}, 0.5, 0.5);
     },
     [](SceneNode* n, Callback c) {
       return Quento::PositionAddUI(n, {10, 20, 0}, 1, 1, c);
     },
     [](SceneNode& n) { EXPECT_EQ(n.GetComponent<UiRect>()->anchoredPosition, Vec2(15, 25)); }},
    // Without a start: with a delay the onComplete is named too.
    {"EulerUI", [](SceneNode* n) { return Quento::EulerUI(n, 90, 1); },
     [](SceneNode* n) { return Quento::EulerUI(n, 90.0, 0.5, 1, nullptr); },
     [](SceneNode* n, Callback c) { return Quento::EulerUI(n, 90, 1.0f, 0.5, c); },
     [](SceneNode& n) { EXPECT_NEAR(AngleZ(n), 90, 0.01f); }},
    // Three numbers read as (startValue, endValue, duration).
    {"EulerUIFromStart", [](SceneNode* n) { return Quento::EulerUI(n, 30, 90, 1); },
     [](SceneNode* n) { return Quento::EulerUI(n, 30, 90, 0.5, 0.5); },
     [](SceneNode* n, Callback c) { return Quento::EulerUI(n, 30.0f, 90.0f, 1.0f, 1.0f, c); },
     [](SceneNode& n) { EXPECT_NEAR(AngleZ(n), 90, 0.01f); }},
    {"EulerAddUI", [](SceneNode* n) { return Quento::EulerAddUI(n, 30, 1); },
     [](SceneNode* n) { return Quento::EulerAddUI(n, 30.0, 0.5, 0.5); },
     [](SceneNode* n, Callback c) { return Quento::EulerAddUI(n, 30, 1, 1, c); },
     [](SceneNode& n) { EXPECT_NEAR(AngleZ(n), 30, 0.01f); }},
    {"OpacityMaterial", [](SceneNode* n) { return Quento::OpacityMaterial(n, 0.25, 1); },
     [](SceneNode* n) { return Quento::OpacityMaterial(n, 0.25f, 0.5, 1); },
     [](SceneNode* n, Callback c) { return Quento::OpacityMaterial(n, 0.25, 1, 0, c); },
     [](SceneNode& n) { ExpectColor(MaterialColor(n), Color(1, 1, 1, 0.25f)); }},
    {"ColorMaterial", [](SceneNode* n) { return Quento::ColorMaterial(n, Color(1, 0, 0, 1), 1); },
     [](SceneNode* n) {
       return Quento::ColorMaterial(n, {1, 0, 0, 1}, 0.5, 0.5);
     },
     [](SceneNode* n, Callback c) {
       // Three values leave out the alpha. It has to come out as 1 for this form to pass the same
       // check as the one that writes it.
       return Quento::ColorMaterial(n, {1, 0, 0}, 1, 1, c);
     },
     [](SceneNode& n) { ExpectColor(MaterialColor(n), Color(1, 0, 0, 1)); }},
    {"ColorMaterialFromStart",
     [](SceneNode* n) { return Quento::ColorMaterial(n, Color(0, 0, 0), Color(0, 1, 0), 1); },
     [](SceneNode* n) {
       // The start is black and the target is white, so the green at the end can come from neither
       // of them.
       return Quento::ColorMaterial(n, {0, 0, 0, 1}, {0, 1, 0, 1}, 0.5, 1);
     },
     [](SceneNode* n, Callback c) {
       return Quento::ColorMaterial(n, {0, 0, 0}, {0, 1, 0}, 1.0f, 0.5f, c);
     },
     [](SceneNode& n) { ExpectColor(MaterialColor(n), Color(0, 1, 0, 1)); }},
    {"OpacityImageUI", [](SceneNode* n) { return Quento::OpacityImageUI(n, 0.5, 1); },
     [](SceneNode* n) { return Quento::OpacityImageUI(n, 0.5f, 0.5, 0.5); },
     [](SceneNode* n, Callback c) { return Quento::OpacityImageUI(n, 0.5, 1, 1, c); },
     [](SceneNode& n) { ExpectColor(ImageColor(n), Color(1, 1, 1, 0.5f)); }},
    {"ColorImageUI", [](SceneNode* n) { return Quento::ColorImageUI(n, Color(0, 0, 1), 1); },
     [](SceneNode* n) {
       return Quento::ColorImageUI(n, {0, 0, 1, 1}, 1, 0.5);
     },
     [](SceneNode* n, Callback c) {
       // The same three-value colour as for materials, here on the UiImage; the check again
       // expects an alpha of 1.
       return Quento::ColorImageUI(n, {0, 0, 1}, 0.5, 0, c);
     },
     [](SceneNode& n) { ExpectColor(ImageColor(n), Color(0, 0, 1, 1)); }},
    {"ColorImageUIFromStart",
     [](SceneNode* n) { return Quento::ColorImageUI(n, Color(1, 1, 1), Color(1, 0, 0), 1); },
     [](SceneNode* n) {
       return Quento::ColorImageUI(n, {1, 1, 1}, {1, 0, 0}, 0.5, 1);
     },
     [](SceneNode* n, Callback c) {
       return Quento::ColorImageUI(n, {1, 1, 1, 1}, {1, 0, 0, 1}, 1, 0.5, c);
     },
     [](SceneNode& n) { ExpectColor(ImageColor(n), Color(1, 0, 0, 1)); }},
    {"GradientImageUI", [](SceneNode* n) { return Quento::GradientImageUI(n, RedToBlue()); },
     [](SceneNode* n) { return Quento::GradientImageUI(n, RedToBlue(), 0.5); },
     [](SceneNode* n, Callback c) { return Quento::GradientImageUI(n, RedToBlue(), 1, c); },
     [](SceneNode& n) { EXPECT_FALSE(n.GetComponent<UiImage>()->material.IsEmpty()); }},
    {"GradientImageUIOfAType",
     [](SceneNode* n) {
       // The type is the last parameter, so a caller who names it must also write the delay and
       // onComplete before it, here as 0 and nullptr.
       return Quento::GradientImageUI(n, RedToBlue(), 0, nullptr, GradientUI::GradientType::Linear);
     },
     [](SceneNode* n) {
       // Empty braces must also be accepted as "no callback", as nullptr is in the form above.
       return Quento::GradientImageUI(n, RedToBlue(), 0.5, {}, GradientUI::GradientType::Linear);
     },
     [](SceneNode* n, Callback c) {
       // Another gradient type is passed here. The check is the same for all three forms, as it
       // asks only that the image has a material and not what it looks like.
       return Quento::GradientImageUI(n, RedToBlue(), 1, c, GradientUI::GradientType::RadialAlpha);
     },
     [](SceneNode& n) { EXPECT_FALSE(n.GetComponent<UiImage>()->material.IsEmpty()); }},
    {"FillImageUI", [](SceneNode* n) { return Quento::FillImageUI(n, 1); },
     [](SceneNode* n) { return Quento::FillImageUI(n, 0.5, 0.5); },
     [](SceneNode* n, Callback c) { return Quento::FillImageUI(n, 1.0f, 1, c); },
     [](SceneNode& n) { EXPECT_FLOAT_EQ(n.GetComponent<UiImage>()->FillAmount(), 1.0f); }},
    {"FillImageUIBetweenValues", [](SceneNode* n) { return Quento::FillImageUI(n, 0.2, 0.8, 1); },
     [](SceneNode* n) { return Quento::FillImageUI(n, 0.2f, 0.8f, 0.5f, 1); },
     [](SceneNode* n, Callback c) { return Quento::FillImageUI(n, 0, 0.8, 1, 0.5, c); },
     [](SceneNode& n) { EXPECT_FLOAT_EQ(n.GetComponent<UiImage>()->FillAmount(), 0.8f); }},
    // The value goes to the callBack, which writes it into the node's x.
    {"Interp",
     [](SceneNode* n) {
       // Interp takes no target, so the lambda captures the node pointer itself. The value runs
       // from 60 down to 2 in 0.4 seconds; since the lambda also writes 0 to y and z, the node
       // ends at (2, 0, 0).
       return Quento::Interp([n](float v) { n->SetLocalPosition(Vec3(v, 0, 0)); }, 60, 2, 0.4);
     },
     [](SceneNode* n) {
       return Quento::Interp([n](float v) { n->SetLocalPosition(Vec3(v, 0, 0)); }, 60, 2, 0.4f, 1);
     },
     [](SceneNode* n, Callback c) {
       // Start and end are doubles here and ints in the two forms above. Both must convert to the
       // float that the callback receives.
       return Quento::Interp([n](float v) { n->SetLocalPosition(Vec3(v, 0, 0)); }, 60.0, 2.0, 1,
                             0.5, c);
     },
     EndsAt({2, 0, 0})},
};

// TweenTest supplies the world, the completion counter and HostTasks; the parameter interface
// supplies the row of the table.
class FacadeForms : public TweenTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(FacadeForms, EachFormStartsAndEndsWhereItsReadingSays) {
  const FormCase& c = GetParam();
  // Each form gets its own node because the three tweens run at the same time. On a shared node,
  // relative forms such as PositionAdd would add up and absolute ones would overwrite each other.
  SceneNode& bare = MakeTarget(w.engine(), "Bare");
  SceneNode& delayed = MakeTarget(w.engine(), "Delayed");
  SceneNode& full = MakeTarget(w.engine(), "Full");
  // A handle that isn't empty shows that the call really started something. Without this, a row
  // whose end equals the start, such as Bounce or Shaking, could pass with nothing running.
  EXPECT_FALSE(c.bare(&bare).IsEmpty());
  EXPECT_FALSE(c.delayed(&delayed).IsEmpty());
  EXPECT_FALSE(c.full(&full, done.Callback()).IsEmpty());
  // Long enough for the slowest row with its delay. A new row that takes longer would fail the
  // checks below while still in motion.
  w.RunFor(3.0f);
  // No tween may be left on the host, so the values read below are final and not a moment on the
  // way.
  EXPECT_EQ(HostTasks(), 0u);
  // Only the full form was given the callback, so exactly one call is expected: 0 means it was
  // lost and 2 that it ran twice.
  EXPECT_EQ(done.calls, 1);
  {
    // The same check runs for all three nodes, so a failure inside it would not tell which one was
    // wrong. The trace adds the form to the message, and the braces end it before the next one
    // begins.
    SCOPED_TRACE("required arguments only");
    c.expect(bare);
  }
  {
    SCOPED_TRACE("with a delay");
    c.expect(delayed);
  }
  {
    SCOPED_TRACE("with a delay and onComplete");
    c.expect(full);
  }
}

// The row's name becomes part of the test's name. GoogleTest requires such names to be unique and
// made of letters, digits and underscores, so a new row needs a name of that kind.
INSTANTIATE_TEST_SUITE_P(Members, FacadeForms, ::testing::ValuesIn(kForms),
                         [](const ::testing::TestParamInfo<FormCase>& info) {
                           return std::string(info.param.name);
                         });

// GradientMaterialCreator takes no node and returns a material, so it doesn't fit the table. It is
// called once without a type and once with one, and both must give a result.
TEST(FacadeFormsWithoutATarget, GradientMaterialCreatorWithAndWithoutAType) {
  EXPECT_NE(Quento::GradientMaterialCreator(RedToBlue()), nullptr);
  EXPECT_NE(Quento::GradientMaterialCreator(RedToBlue(), GradientCreator::GradientType::Linear),
            nullptr);
}

}  // namespace
