/*
 * Drives a VirtualJoystick through the input module's queue and checks the deflection it reports.
 * Queued events take effect at the next world.Step(), so the tests queue, step and then read. A
 * drag counts as its pixels from the press point over handleRange, here 100, with y turned round
 * so that up the screen is positive. A held stick value, or one set on the component itself, can
 * stand in for a drag.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/input_module.h"
#include "platform/input/virtual_joystick.h"
#include "platform/scene/script.h"
#include "tests/support/test_world.h"

namespace {

// Reads the joystick in the physics step, as the character's movement does.
class StickReader : public Script {
 public:
  Ref<VirtualJoystick> stick;
  std::vector<Vec2> seen;
  void OnPhysicsStep() override { seen.push_back(stick->Direction()); }
};

class Joystick : public ::testing::Test {
 protected:
  Joystick() : input(*InputModule::Current()) {
    SceneNode& n = world.engine().CreateNode("joystick");
    stick = &n.AddComponent<VirtualJoystick>();
    stick->handleRange = 100.0f;
    reader = &n.AddComponent<StickReader>();
    reader->stick = stick;
  }
  // Must stay declared before input: members are initialised in declaration order, and
  // InputModule::Current() is dereferenced for input once this world has installed the module.
  TestWorld world;
  InputModule& input;
  VirtualJoystick* stick = nullptr;
  StickReader* reader = nullptr;
};

TEST_F(Joystick, DragFromWherePressWentDownDeflectsIt) {
  input.QueuePointerDown({400, 300});
  world.Step();
  EXPECT_EQ(stick->Direction(), (Vec2{0, 0}));
  input.QueuePointerMove({450, 300});  // right
  world.Step();
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.5f);
  EXPECT_FLOAT_EQ(stick->Vertical(), 0.0f);
  input.QueuePointerMove({400, 200});  // up the screen: y pixels shrink
  world.Step();
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.0f);
  EXPECT_FLOAT_EQ(stick->Vertical(), 1.0f);
  // The drag is (300, 400) pixels, or (3, -4) with y turned round; dividing by its length 5 gives
  // (0.6, -0.8).
  input.QueuePointerMove({700, 700});  // beyond the range: length clamped to 1
  world.Step();
  EXPECT_NEAR(stick->Direction().Length(), 1.0f, 1e-6f);
  EXPECT_NEAR(stick->Horizontal(), 0.6f, 1e-6f);
  EXPECT_NEAR(stick->Vertical(), -0.8f, 1e-6f);
  input.QueuePointerUp({700, 700});
  world.Step();
  EXPECT_EQ(stick->Direction(), (Vec2{0, 0}));
}

TEST_F(Joystick, ValueIsFixedForTheWholeFrame) {
  input.QueuePointerDown({0, 0});
  world.Step();
  reader->seen.clear();
  input.QueuePointerMove({50, 0});
  // 50 pixels read 0.5 in each physics step of this frame. The 100 queued afterwards would show as
  // 1.0 if it took effect at once.
  world.Step(0.05f);                 // several physics steps
  input.QueuePointerMove({100, 0});  // queued mid-run: not this frame's
  ASSERT_GE(reader->seen.size(), 2u);
  for (Vec2 v : reader->seen) EXPECT_FLOAT_EQ(v.x, 0.5f);
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.5f);
}

TEST_F(Joystick, PressOnUiControlNeverFeedsIt) {
  // The press at 1100 is the UI's, while the move to 1000 is not above the limit. So overUi tells
  // where the press began, not where the pointer is now.
  input.SetUiHitTest([](Vec2 p) { return p.x > 1000; });
  input.QueuePointerDown({1100, 100});
  world.Step();
  input.QueuePointerMove({1000, 100});
  world.Step();
  EXPECT_TRUE(input.Pointer().overUi);
  EXPECT_TRUE(input.Pointer().held);
  EXPECT_EQ(stick->Direction(), (Vec2{0, 0}));

  // Dragging off the control and back keeps the press the UI's until it goes up.
  input.QueuePointerMove({10, 100});
  world.Step();
  EXPECT_EQ(stick->Direction(), (Vec2{0, 0}));
  input.QueuePointerUp({10, 100});
  input.QueuePointerDown({10, 100}, /*onUi=*/true);  // the front end knows it is on a control
  world.Step();
  input.QueuePointerMove({60, 100});
  world.Step();
  EXPECT_EQ(stick->Direction(), (Vec2{0, 0}));
  input.QueuePointerUp({60, 100});
  input.QueuePointerDown({10, 100});
  world.Step();
  input.QueuePointerMove({60, 100});
  world.Step();
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.5f);
}

TEST_F(Joystick, OnlyAPressInsideItsZoneFeedsIt) {
  struct Case {
    const char* name;
    float zoneTop;
    float pressY;  // on a 720 pixel high screen
    bool feeds;
  };
  // A zone top of 0.5 puts the edge at 0.5 * 720 = 360, and a press on the edge counts as inside.
  // Out of range tops are clamped: 7 becomes 1, an edge at 720 that leaves 719 outside.
  const Case cases[] = {
      {"whole screen by default, top edge", 0.0f, 0.0f, true},
      {"lower half, just above", 0.5f, 359.0f, false},
      {"lower half, on its edge", 0.5f, 360.0f, true},
      {"lower half, bottom edge", 0.5f, 720.0f, true},
      {"above 1 reads as 1", 7.0f, 719.0f, false},
      {"below 0 reads as 0", -3.0f, 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input.SetJoystickZoneTop(c.zoneTop);
    input.QueuePointerDown({400, c.pressY});
    input.QueuePointerMove({450, c.pressY});
    world.Step();
    EXPECT_TRUE(input.Pointer().held);
    EXPECT_FALSE(input.Pointer().overUi);
    EXPECT_FLOAT_EQ(stick->Horizontal(), c.feeds ? 0.5f : 0.0f);
    // The press has to end before the next case, since a second down during a held press would not
    // start a new one.
    input.QueuePointerUp({450, c.pressY});
    world.Step();
  }
  input.SetJoystickZoneTop(std::nanf(""));
  EXPECT_EQ(input.JoystickZoneTop(), 0.0f);
}

TEST_F(Joystick, StickFeedsItWhenNoDragDoes) {
  input.QueueStick({-1, 0});
  world.Step();
  EXPECT_FLOAT_EQ(stick->Horizontal(), -1.0f);
  // A horizontal reading of 0 shows that the drag replaces the stick's -1 and is not added to it.
  // 25 pixels down give -0.25.
  input.QueuePointerDown({0, 0});
  input.QueuePointerMove({0, 25});
  world.Step();
  EXPECT_FLOAT_EQ(stick->Horizontal(), 0.0f);
  EXPECT_FLOAT_EQ(stick->Vertical(), -0.25f);
  input.QueuePointerUp({0, 25});
  world.Step();
  EXPECT_FLOAT_EQ(stick->Horizontal(), -1.0f);  // the key is still held
}

TEST_F(Joystick, HeldValueForBotsAndSettings) {
  struct Case {
    const char* name;
    JoystickAxes axes;
    float deadZone;
    Vec2 in;
    Vec2 out;
  };
  // The length of (0.3, -0.4) is 0.5, which a dead zone of 0.6 swallows whole. (3, 4) has length 5
  // and is scaled to (0.6, 0.8).
  const Case cases[] = {
      {"both", JoystickAxes::Both, 0.0f, {0.3f, -0.4f}, {0.3f, -0.4f}},
      {"horizontal only", JoystickAxes::Horizontal, 0.0f, {0.3f, -0.4f}, {0.3f, 0.0f}},
      {"vertical only", JoystickAxes::Vertical, 0.0f, {0.3f, -0.4f}, {0.0f, -0.4f}},
      {"inside dead zone", JoystickAxes::Both, 0.6f, {0.3f, -0.4f}, {0.0f, 0.0f}},
      {"clamped", JoystickAxes::Both, 0.0f, {3.0f, 4.0f}, {0.6f, 0.8f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stick->axes = c.axes;
    stick->deadZone = c.deadZone;
    stick->SetInput(c.in);
    world.Step();
    EXPECT_NEAR(stick->Horizontal(), c.out.x, 1e-6f);
    EXPECT_NEAR(stick->Vertical(), c.out.y, 1e-6f);
  }
  // Takes effect without a step. The last case left both axes on and no dead zone, so the zero
  // comes from the release.
  stick->ReleaseInput();
  EXPECT_EQ(stick->Direction(), (Vec2{0, 0}));
}

}  // namespace
