#pragma once
// A real window under Xvfb (Mesa's renderer) on a headless test engine with the fixture scene
// (fixtures/Scenes/Frontend.json: a ground, a box at the centre and one to the right, a sphere, a
// capsule and a cylinder, a see-through zone, a joystick walker, a world text and a HUD with a
// magenta bar half filled). Every frame lasts a fixed 1/60 s: nothing depends on the wall clock.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/front_end.h"
#include "platform/core/color.h"
#include "platform/core/vec2.h"
#include "platform/input/virtual_joystick.h"
#include "platform/scene/field_table.h"
#include "platform/scene/script.h"
#include "tests/support/test_world.h"

// Walks its node along the joystick on the ground: +x of the joystick to world +x, +y to world +z
// (the fixture's camera looks along +z, so that is away, up the screen).
class JoystickWalker : public Script {
 public:
  Ref<VirtualJoystick> joystick;
  float speed = 3.0f;
  void OnFrame() override;
  static void DescribeFields(FieldTableBuilder<JoystickWalker>& b) {
    b.Field("joystick", &JoystickWalker::joystick, kRequired)
        .Field("speed", &JoystickWalker::speed);
  }
};

// A picture read back from a PNG file.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  // The colour at pixel (x, y) from the top-left (0..1 per channel).
  Color At(int x, int y) const;
  Color At(Vec2 p) const { return At(static_cast<int>(p.x), static_cast<int>(p.y)); }
};

// Whether `c` is within `tolerance` of `expected` on each of r, g, b.
bool IsNear(Color c, Color expected, float tolerance);
::testing::AssertionResult Near(Color c, Color expected, float tolerance);
// Whether `c` has the hue of `expected` (a saturated colour) lit by some amount: each weaker
// channel keeps its share of the strongest within 0.2, and the strongest is not dark.
bool HasHue(Color c, Color expected);
::testing::AssertionResult SameHue(Color c, Color expected);

// Pixels of `p` within `tolerance` of `c` in the box of `half` pixels each way around `centre`.
int CountNear(const Picture& p, Color c, float tolerance, Vec2 centre, int half);

// Runs `frames` frames of `frontEnd` and returns the last one's picture, saved to `file` as a PNG
// and read back.
Picture ShootFrames(FrontEnd& frontEnd, const std::filesystem::path& file, int frames);
// Runs `n` frames of `frontEnd`.
void RunFrames(FrontEnd& frontEnd, int n);

// Synthetic window events, as the window system would send them: the left mouse button going
// down, the mouse moving, the button coming up (window pixels), a key.
void PushPress(Vec2 p);
void PushMove(Vec2 p);
void PushRelease(Vec2 p);
void PushKey(SDL_Scancode key, bool down);

class WindowTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override;
  void TearDown() override;

  Engine& engine() { return world->engine(); }
  SceneNode& Node(const char* name);
  // Runs `frames` frames and returns the last one's picture (saved as a PNG and read back).
  Picture Shoot(int frames = 1);
  void Frames(int n);
  // Where a world point lands on the screen (the main camera's projection).
  Vec2 ScreenOf(Vec3 world);

  // Synthetic window events, as the window system would send them.
  void Press(Vec2 p);
  void MoveTo(Vec2 p);
  void Release(Vec2 p);
  void Click(Vec2 p) {
    Press(p);
    Release(p);
  }
  void Key(SDL_Scancode key, bool down);

  std::unique_ptr<TestWorld> world;
  std::unique_ptr<FrontEnd> frontEnd;
  int shots = 0;
};
