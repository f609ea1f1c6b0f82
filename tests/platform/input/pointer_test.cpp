/*
 * Checks how queued pointer and screen events turn into the state that scripts read through Input.
 * The input module takes up its queue at the start of a frame, so the tests queue events, step the
 * world and look at what PointerProbe stored during OnFrame. Going down and going up are marks
 * that last one frame, while held and the positions carry over. The last tests cover the callbacks
 * to the UI layer and a world with no input module.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/input_module.h"
#include "platform/scene/script.h"
#include "tests/support/test_world.h"

namespace {

// Records what the pointer looked like in each frame's per-frame hook.
class PointerProbe : public Script {
 public:
  std::vector<PointerState> seen;
  void OnFrame() override { seen.push_back(Input::Pointer()); }
};

class PointerFrames : public ::testing::Test {
 protected:
  PointerFrames() : input(*InputModule::Current()) {
    probe = &world.engine().CreateNode("probe").AddComponent<PointerProbe>();
  }
  // Declared before input, which is bound to the module this world installs.
  TestWorld world;
  InputModule& input;
  PointerProbe* probe = nullptr;
};

TEST_F(PointerFrames, DownAndUpLastExactlyOneFrame) {
  input.QueuePointerDown({100, 200});
  world.Step();
  input.QueuePointerMove({150, 210});
  world.Step();
  // A frame with no events: held and the position stay, and wentDown is not repeated.
  world.Step();
  input.QueuePointerUp({160, 220});
  world.Step();
  world.Step();

  struct Expected {
    bool down, held, up;
    Vec2 pos;
  };
  const Expected expected[] = {
      {true, true, false, {100, 200}},   {false, true, false, {150, 210}},
      {false, true, false, {150, 210}},  {false, false, true, {160, 220}},
      {false, false, false, {160, 220}},
  };
  // One entry per step. A wrong count stops the test here, before the loop could index past the
  // end of seen.
  ASSERT_EQ(probe->seen.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    EXPECT_EQ(probe->seen[i].wentDown, expected[i].down);
    EXPECT_EQ(probe->seen[i].held, expected[i].held);
    EXPECT_EQ(probe->seen[i].wentUp, expected[i].up);
    EXPECT_EQ(probe->seen[i].position, expected[i].pos);
    // The press point outlives the press: it is still (100, 200) in the last frame, after the
    // release.
    EXPECT_EQ(probe->seen[i].downPosition, (Vec2{100, 200}));
  }
}

TEST_F(PointerFrames, EventsQueuedMidFrameWaitForTheNextFrame) {
  world.Step();
  input.QueuePointerDown({5, 5});
  EXPECT_FALSE(Input::Pointer().wentDown);
  EXPECT_FALSE(Input::Pointer().held);
  world.Step();
  EXPECT_TRUE(probe->seen.back().wentDown);
}

TEST_F(PointerFrames, TapWithinOneFrameGoesDownAndUp) {
  input.QueuePointerDown({10, 10});
  // Both events fall in one frame and neither mark may hide the other, or a quick tap would be
  // lost. Held gives the state at the end of the queue, hence false.
  input.QueuePointerUp({12, 10});
  world.Step();
  EXPECT_TRUE(probe->seen.back().wentDown);
  EXPECT_TRUE(probe->seen.back().wentUp);
  EXPECT_FALSE(probe->seen.back().held);
}

TEST_F(PointerFrames, UnmatchedEventsAreIgnored) {
  input.QueuePointerUp({1, 1});
  world.Step();
  EXPECT_FALSE(probe->seen.back().wentUp);
  input.QueuePointerDown({2, 2});
  world.Step();
  input.QueuePointerDown({3, 3});  // lost release: the first press goes on
  world.Step();
  EXPECT_FALSE(probe->seen.back().wentDown);
  EXPECT_TRUE(probe->seen.back().held);
  EXPECT_EQ(probe->seen.back().downPosition, (Vec2{2, 2}));
}

TEST_F(PointerFrames, ScreenSizeChangesAtFrameBeginAndRefusesBadSizes) {
  EXPECT_EQ(Input::ScreenWidth(), 1280);
  EXPECT_EQ(Input::ScreenHeight(), 720);
  input.QueueScreenSize(800, 600);
  // Refused when queued, as the error is logged before the step. It does not cancel the good size
  // waiting ahead of it.
  input.QueueScreenSize(0, 600);
  EXPECT_EQ(world.log.CountContaining(LogLevel::Error, "screen size 0x600 refused"), 1);
  EXPECT_EQ(Input::ScreenWidth(), 1280);
  world.Step();
  EXPECT_EQ(Input::ScreenWidth(), 800);
  EXPECT_EQ(Input::ScreenHeight(), 600);
}

// The UI layer sees every press that goes down, in event order, and hears where each press that
// went down on the UI comes up, so that it can tell a press of a control from one dragged off.
TEST_F(PointerFrames, TheUiHearsEveryDownAndTheReleaseOfItsOwnPresses) {
  std::vector<std::string> heard;
  // The cast to int keeps the text short: to_string of the float 1100 would give "1100.000000".
  auto text = [](const char* what, Vec2 p) {
    return std::string(what) + " " + std::to_string(static_cast<int>(p.x));
  };
  input.SetUiHitTest([&](Vec2 p) {
    heard.push_back(text("down", p));
    return p.x > 1000;
  });
  input.SetUiRelease([&](Vec2 p) { heard.push_back(text("up", p)); });
  input.QueuePointerDown({1100, 10});
  input.QueuePointerUp({1200, 10});
  input.QueuePointerDown({10, 10});  // not the UI's: its release is not told
  input.QueuePointerUp({20, 10});
  // The hit test answers no for x 30, yet the flag makes the press the UI's, so its release is
  // told one frame later as "up 40".
  input.QueuePointerDown({30, 10}, /*onUi=*/true);  // the front end's control: asked all the same
  world.Step();
  input.QueuePointerUp({40, 10});
  world.Step();
  EXPECT_EQ(heard,
            (std::vector<std::string>{"down 1100", "up 1200", "down 10", "down 30", "up 40"}));
}

TEST(PointerWithoutModule, ReadsNeutral) {
  // With no module to ask, Input falls back to a pointer at rest and a 1280 pixel wide screen.
  TestWorld world({}, {.input = std::nullopt});
  EXPECT_FALSE(Input::Pointer().held);
  EXPECT_EQ(Input::ScreenWidth(), 1280);
}

}  // namespace
