/*
 * Runs the front end in a real window and lets tests act on it as a user would: input goes in as
 * SDL events, and results come back as pictures or screen positions. SetUp loads the fixture scene
 * into a test engine and opens the front end on it. Events are only queued, so frames have to run
 * before their effect can be seen. A picture travels through a PNG on disk, and the colour helpers
 * then judge its pixels by closeness or by hue.
 */
#include "tests/frontend/window_fixture.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"
#include "platform/input/input_classes.h"
#include "platform/scene/class_info.h"
#include "platform/scene/engine.h"
#include "platform/ui/camera.h"
#include "platform/ui/ui_classes.h"

void JoystickWalker::OnFrame() {
  const VirtualJoystick* j = Use(joystick, "JoystickWalker.joystick");
  if (!j) return;
  const Vec2 d = j->Direction();
  // The stick's y goes to world z and the height stays as it is. At speed 3 and frames of 1/60 s,
  // a direction of length 1 moves the node 0.05 units a frame.
  Node().SetPosition(Node().Position() + Vec3{d.x, 0.0f, d.y} * (speed * Time::FrameTime()));
}

Color Picture::At(int x, int y) const {
  // A point outside the picture reads the nearest edge pixel.
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  // Rows run from the top, three bytes to a pixel: in a picture 1280 wide, (2, 1) starts at byte
  // (1280 + 2) * 3 = 3846.
  const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
  return {rgb[i] / 255.0f, rgb[i + 1] / 255.0f, rgb[i + 2] / 255.0f, 1.0f};
}

// Alpha is not compared, and a difference equal to the tolerance still passes.
bool IsNear(Color c, Color expected, float tolerance) {
  return std::fabs(c.r - expected.r) <= tolerance && std::fabs(c.g - expected.g) <= tolerance &&
         std::fabs(c.b - expected.b) <= tolerance;
}

::testing::AssertionResult Near(Color c, Color expected, float tolerance) {
  if (IsNear(c, expected, tolerance)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "colour " << ::testing::PrintToString(c) << " is not within " << tolerance << " of "
         << ::testing::PrintToString(expected);
}

int CountNear(const Picture& p, Color c, float tolerance, Vec2 centre, int half) {
  int n = 0;
  // The far edges are left out, so a half of 10 covers 20 x 20 = 400 pixels. Where the box passes
  // the picture's edge, At repeats the edge pixels and they are counted again.
  for (int y = static_cast<int>(centre.y) - half; y < static_cast<int>(centre.y) + half; ++y)
    for (int x = static_cast<int>(centre.x) - half; x < static_cast<int>(centre.x) + half; ++x)
      n += IsNear(p.At(x, y), c, tolerance);
  return n;
}

bool HasHue(Color c, Color expected) {
  const float e[3] = {expected.r, expected.g, expected.b};
  const float v[3] = {c.r, c.g, c.b};
  // The strongest channel is taken from the expected colour, so both colours are divided by the
  // same channel. Expected (1, 0.5, 0) accepts (0.4, 0.2, 0), as 0.2 / 0.4 is 0.5 too.
  const int strongest = static_cast<int>(std::max_element(e, e + 3) - e);
  // Too dark to tell a hue; this also keeps a zero out of the division below.
  if (v[strongest] <= 0.15f) return false;
  for (int i = 0; i < 3; ++i)
    if (i != strongest && std::fabs(v[i] / v[strongest] - e[i] / e[strongest]) >= 0.2f)
      return false;
  return true;
}

::testing::AssertionResult SameHue(Color c, Color expected) {
  if (HasHue(c, expected)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "colour " << ::testing::PrintToString(c) << " has not the hue of "
         << ::testing::PrintToString(expected);
}

void WindowTest::SetUp() {
  // The classes must be known before LoadScene, which builds the scene's components from them.
  RegisterUiClasses();
  RegisterInputClasses();
  ClassRegistry::Register<JoystickWalker>();
  world = std::make_unique<TestWorld>(EngineSettings{.assetsDir = BRICKLANDS_FRONTEND_FIXTURES});
  engine().SetBuildList({{.name = "Frontend", .file = "Scenes/Frontend", .build = {}}});
  // A failed ASSERT leaves SetUp at once and the test body is skipped, but TearDown still runs.
  ASSERT_TRUE(engine().LoadScene(0));
  ASSERT_EQ(engine().LastLoadError(), "");
  frontEnd = std::make_unique<FrontEnd>(engine());
  FrontEndSettings settings;
  settings.fixedFrameTime = kFrame;
  settings.vsync = false;
  settings.screenshotFolder = world->TempDir() / "screenshots";
  std::string error;
  ASSERT_TRUE(frontEnd->Open(settings, error)) << error;
  ASSERT_EQ(frontEnd->ScreenSize(), Vec2(1280, 720));
}

void WindowTest::TearDown() {
  // The front end was built on the world's engine, so it goes first. Either pointer may be empty
  // if SetUp stopped early.
  frontEnd.reset();
  world.reset();
}

SceneNode& WindowTest::Node(const char* name) {
  SceneNode* n = engine().FindNode(name);
  EXPECT_NE(n, nullptr) << name;
  return *n;
}

void RunFrames(FrontEnd& frontEnd, int n) {
  for (int i = 0; i < n; ++i) EXPECT_TRUE(frontEnd.Frame());
}

Picture ShootFrames(FrontEnd& frontEnd, const std::filesystem::path& file, int frames) {
  // The request comes just before the last frame, so that frame is the one saved: for 3 frames,
  // two run, then the request, then the third.
  RunFrames(frontEnd, frames - 1);
  frontEnd.RequestScreenshot(file);
  RunFrames(frontEnd, 1);
  EXPECT_TRUE(frontEnd.ScreenshotSaved());
  Picture p;
  int channels = 0;
  // The last argument makes stb_image deliver three channels whatever the file holds; `channels`
  // gets the file's own number and is not used for the size.
  unsigned char* data = stbi_load(file.string().c_str(), &p.width, &p.height, &channels, 3);
  if (!data) {
    ADD_FAILURE() << "cannot read " << file;
    return p;
  }
  p.rgb.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 3);
  stbi_image_free(data);
  return p;
}

void WindowTest::Frames(int n) {
  RunFrames(*frontEnd, n);
}

Picture WindowTest::Shoot(int frames) {
  // Counting up gives each picture of a test its own file, from shot1.png on.
  return ShootFrames(*frontEnd, world->TempDir() / ("shot" + std::to_string(++shots) + ".png"),
                     frames);
}

// The parameter hides the fixture's member `world` in here.
Vec2 WindowTest::ScreenOf(Vec3 world) {
  const Vec3 s = Camera::Main()->WorldToScreenPoint(world);
  return {s.x, s.y};
}

namespace {
void Push(SDL_Event e) {
  // SDL copies the event into its queue, so the address of a local is enough.
  SDL_PushEvent(&e);
}
SDL_Event MouseButton(Uint32 type, Vec2 p) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<Sint32>(p.x);
  e.button.y = static_cast<Sint32>(p.y);
  return e;
}
}  // namespace

void PushPress(Vec2 p) {
  Push(MouseButton(SDL_MOUSEBUTTONDOWN, p));
}

void PushRelease(Vec2 p) {
  Push(MouseButton(SDL_MOUSEBUTTONUP, p));
}

void PushMove(Vec2 p) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  // Only the absolute position is filled in, not the relative motion.
  e.motion.x = static_cast<Sint32>(p.x);
  e.motion.y = static_cast<Sint32>(p.y);
  Push(e);
}

void PushKey(SDL_Scancode key, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  // Both the physical key and the layout's key code are set, so code reading either one finds the
  // key.
  e.key.keysym.scancode = key;
  e.key.keysym.sym = SDL_GetKeyFromScancode(key);
  Push(e);
}

void WindowTest::Press(Vec2 p) {
  PushPress(p);
}

void WindowTest::Release(Vec2 p) {
  PushRelease(p);
}

void WindowTest::MoveTo(Vec2 p) {
  PushMove(p);
}

void WindowTest::Key(SDL_Scancode key, bool down) {
  PushKey(key, down);
}
