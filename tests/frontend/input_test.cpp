// Input through the window: a drag on the lower screen steers a joystick-driven node the way the
// drag goes on the screen, presses above the joystick's zone or on the UI leave it alone, keys
// and a gamepad stick feed the stick, and haptic pulses become rumbles of a gamepad present.

#include <cmath>
#include <vector>

#include "frontend/haptic_rumble.h"
#include "platform/input/input_module.h"
#include "platform/services/haptic_feedback.h"
#include "tests/frontend/window_fixture.h"

namespace {

// Each test sends pointer, key or gamepad input, runs frames so that the front end takes it in,
// and then reads the InputModule, the walker's position or the picture. WindowDrag repeats one
// drag in several directions. WindowGamepad adds a virtual pad whose callback writes every rumble
// into the fixture, so haptics can be checked without hardware. HapticFeedback's state is static,
// so the tests that look at its record reset it first.
const Color kKnob{0.88f, 0.93f, 0.84f};  // the joystick's knob over the ground

using WindowInput = WindowTest;

struct DragCase {
  const char* name;
  Vec2 drag;  // screen pixels, y downwards
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in DragCase's namespace; a
// failure then shows the name and not the raw bytes.
void PrintTo(const DragCase& c, std::ostream* os) {
  *os << c.name;
}

class WindowDrag : public WindowTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(WindowDrag, MovesTheWalkerTowardsTheDragsDirectionOnTheScreenWithTheJoystickDrawn) {
  SceneNode& walker = Node("Walker");
  // Projected before the walk and subtracted from a projection made after it, so the difference is
  // the walker's own motion only while the camera stands still.
  const Vec2 from = ScreenOf(walker.Position());
  const Vec2 press{900, 600};
  const Vec2 to = press + GetParam().drag;
  Press(press);
  // The press gets a frame of its own, so the input sees where the drag began before the pointer
  // moves.
  Frames(1);
  MoveTo(to);
  const Picture p = Shoot(20);
  Release(to);
  Frames(1);
  const Vec2 moved = ScreenOf(walker.Position()) - from;
  const Vec2 way = GetParam().drag / GetParam().drag.Length();
  EXPECT_GT(moved.Length(), 20.0f);
  // The dot product of two unit vectors is the cosine of the angle between them, and 0.97 allows
  // about 14 degrees. For UpRight, way is (0.71, -0.71); a walk straight to the right would reach
  // only 0.71 and fail.
  EXPECT_GT((moved / moved.Length()).x * way.x + (moved / moved.Length()).y * way.y, 0.97f)
      << "moved on the screen by (" << moved.x << ", " << moved.y << ")";
  EXPECT_GT(CountNear(p, kKnob, 0.1f, to, 12), 100) << "the knob under the finger";
  const Vec3 still = walker.Position();
  Frames(3);
  // Exact equality is meant: the release was taken in one frame earlier, so not even a small drift
  // is accepted.
  EXPECT_EQ(walker.Position(), still) << "released: the joystick is back at rest";
}

INSTANTIATE_TEST_SUITE_P(Directions, WindowDrag,
                         ::testing::Values(DragCase{"Right", {80, 0}}, DragCase{"Left", {-80, 0}},
                                           DragCase{"Up", {0, -80}}, DragCase{"Down", {0, 80}},
                                           DragCase{"UpRight", {60, -60}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowInput, APressAboveTheJoysticksZoneIsAPointerPressThatSteersNothing) {
  SceneNode& walker = Node("Walker");
  const Vec3 start = walker.Position();
  Press({900, 200});
  Frames(1);
  MoveTo({980, 200});
  const Picture p = Shoot(10);
  EXPECT_TRUE(InputModule::Current()->Pointer().held);
  // The pointer keeps the window's pixels with y downwards, unlike the stick, whose y points up.
  EXPECT_EQ(InputModule::Current()->Pointer().position, Vec2(980, 200));
  EXPECT_EQ(walker.Position(), start);
  EXPECT_EQ(CountNear(p, kKnob, 0.1f, {980, 200}, 12), 0) << "no joystick drawn";
}

TEST_F(WindowInput, APressTheUiHitTestClaimsNeverFeedsTheJoystick) {
  // The claimed area holds both the press and the end of the drag. The press is at the point where
  // WindowDrag starts its drags, so the hit test alone keeps the walker still.
  InputModule::Current()->SetUiHitTest([](Vec2 p) { return p.x > 800 && p.y > 500; });
  SceneNode& walker = Node("Walker");
  const Vec3 start = walker.Position();
  Press({900, 600});
  Frames(1);
  MoveTo({980, 600});
  const Picture p = Shoot(10);
  EXPECT_TRUE(InputModule::Current()->Pointer().overUi);
  EXPECT_EQ(walker.Position(), start);
  EXPECT_EQ(CountNear(p, kKnob, 0.1f, {980, 600}, 12), 0) << "no joystick drawn";
}

struct KeyCase {
  const char* name;
  std::vector<SDL_Scancode> keys;
  Vec2 stick;
};

TEST_F(WindowInput, WasdAndTheArrowsSteerTheStickWhileHeld) {
  // Up is +1 on the stick. W with D gives {1, 1}, so a diagonal is not shortened to unit length,
  // and opposite keys add up to 0.
  const KeyCase cases[] = {
      {"D", {SDL_SCANCODE_D}, {1, 0}},
      {"A", {SDL_SCANCODE_A}, {-1, 0}},
      {"W", {SDL_SCANCODE_W}, {0, 1}},
      {"S", {SDL_SCANCODE_S}, {0, -1}},
      {"Right", {SDL_SCANCODE_RIGHT}, {1, 0}},
      {"Left", {SDL_SCANCODE_LEFT}, {-1, 0}},
      {"Up", {SDL_SCANCODE_UP}, {0, 1}},
      {"Down", {SDL_SCANCODE_DOWN}, {0, -1}},
      {"W and D", {SDL_SCANCODE_W, SDL_SCANCODE_D}, {1, 1}},
      {"A and D cancel", {SDL_SCANCODE_A, SDL_SCANCODE_D}, {0, 0}},
  };
  const InputModule& input = *InputModule::Current();
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (SDL_Scancode k : c.keys) Key(k, true);
    Frames(2);
    EXPECT_EQ(input.Stick(), c.stick);
    // Letting go and checking for rest also keeps one case's keys out of the next.
    for (SDL_Scancode k : c.keys) Key(k, false);
    Frames(2);
    EXPECT_EQ(input.Stick(), Vec2(0, 0));
  }
}

// A gamepad as SDL's virtual joystick driver gives one, recording the rumbles asked of it.
class WindowGamepad : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    HapticFeedback::Reset();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // With every controller axis and button present, the SDL_CONTROLLER constants can serve as
    // indices on the virtual joystick.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "test pad";
    desc.userdata = &rumbles;
    // SDL takes a plain function pointer, so the lambda captures nothing and reaches the vector
    // through userdata. Returning 0 reports success.
    desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
      static_cast<std::vector<std::pair<int, int>>*>(self)->push_back({low, high});
      return 0;
    };
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    // Gives the front end frames in which to notice the new pad before a test uses it.
    Frames(2);
  }
  void TearDown() override {
    // GoogleTest runs TearDown even when an assertion ended SetUp early, and pad is then still
    // null.
    if (pad) SDL_JoystickClose(pad);
    WindowTest::TearDown();
    HapticFeedback::Reset();
  }
  // Rumbles other than the stops SDL sends when one runs out.
  std::vector<std::pair<int, int>> Started() const {
    std::vector<std::pair<int, int>> out;
    for (const auto& r : rumbles)
      if (r.first || r.second) out.push_back(r);
    return out;
  }

  SDL_Joystick* pad = nullptr;
  std::vector<std::pair<int, int>> rumbles;
};

TEST_F(WindowGamepad, TheLeftStickFeedsTheStickPastItsDeadZone) {
  const InputModule& input = *InputModule::Current();
  struct Case {
    const char* name;
    Sint16 x, y;
    Vec2 stick;
  };
  // SDL's stick axes grow downwards, so full up is -32767 and has to arrive as +1. A value of 3000
  // is about 0.09 of the full way, inside the dead zone on both axes.
  for (const Case& c : {Case{"full right", 32767, 0, {1, 0}}, Case{"full up", 0, -32767, {0, 1}},
                        Case{"inside the dead zone", 3000, -3000, {0, 0}}}) {
    SCOPED_TRACE(c.name);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, c.x);
    SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, c.y);
    Frames(2);
    EXPECT_NEAR(input.Stick().x, c.stick.x, 1e-4f);
    EXPECT_NEAR(input.Stick().y, c.stick.y, 1e-4f);
  }
}

TEST_F(WindowGamepad, EachFramesStrongestPulseBecomesOneRumbleOfItsStrength) {
  HapticFeedback::Medium();
  Frames(1);
  HapticFeedback::Medium();
  HapticFeedback::Heavy();
  Frames(1);
  Frames(1);  // no pulse: no rumble
  const Rumble medium = RumbleOf(HapticPulse::Medium), heavy = RumbleOf(HapticPulse::Heavy);
  // The cast cuts the fraction off, so 0.5 becomes 32767; the comparison below is exact and needs
  // the front end to convert the same way.
  auto motor = [](float v) { return static_cast<int>(v * 65535.0f); };
  // Three frames leave two entries, in order: Medium alone, then Heavy, which displaces the Medium
  // given in the same frame.
  EXPECT_EQ(Started(), (std::vector<std::pair<int, int>>{{motor(medium.low), motor(medium.high)},
                                                         {motor(heavy.low), motor(heavy.high)}}));
  EXPECT_GT(heavy.low, medium.low);
  EXPECT_TRUE(HapticFeedback::Recorded().empty());
}

TEST_F(WindowGamepad, PulsesGivenWhileHapticsAreOffRumbleNothing) {
  HapticFeedback::SetHapticsActive(false);
  HapticFeedback::Heavy();
  Frames(2);
  EXPECT_TRUE(Started().empty());
}

TEST_F(WindowInput, WithoutAGamepadPulsesAreTakenAndDropped) {
  // This fixture does not reset the haptic state itself, as WindowGamepad does, so the test clears
  // it before and after.
  HapticFeedback::Reset();
  HapticFeedback::Heavy();
  Frames(1);
  EXPECT_TRUE(HapticFeedback::Recorded().empty());
  HapticFeedback::Reset();
}

}  // namespace
