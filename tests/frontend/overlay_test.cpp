// The window's own keys and the debug overlay: F1 shows the overlay, a click in the world selects
// the node under the pointer, presses on the overlay never steer, the selection reads empty once
// its node is gone; F12 saves a screenshot, F11 toggles full screen, and the window can be
// resized.

#include <filesystem>

#include "frontend/debug_overlay.h"
#include "platform/input/input_module.h"
#include "platform/scene/engine.h"
#include "tests/frontend/window_fixture.h"

namespace {

using WindowOverlay = WindowTest;

class WindowOverlayShown : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Key(SDL_SCANCODE_F1, true);
    Key(SDL_SCANCODE_F1, false);
    Frames(2);  // the overlay's windows are drawn, and known to the input, from then on
    ASSERT_TRUE(frontEnd->Overlay().Visible());
  }
};

TEST_F(WindowOverlay, F1ShowsAndHidesTheOverlay) {
  Frames(1);
  const int bare = frontEnd->LastFrame().uiDrawCalls;
  EXPECT_FALSE(frontEnd->Overlay().Visible());
  Key(SDL_SCANCODE_F1, true);
  Key(SDL_SCANCODE_F1, false);
  Frames(1);
  EXPECT_TRUE(frontEnd->Overlay().Visible());
  EXPECT_GT(frontEnd->LastFrame().uiDrawCalls, bare);
  Key(SDL_SCANCODE_F1, true);
  Frames(1);
  EXPECT_FALSE(frontEnd->Overlay().Visible());
  EXPECT_EQ(frontEnd->LastFrame().uiDrawCalls, bare);
}

TEST_F(WindowOverlayShown, AClickInTheWorldSelectsTheNodeUnderThePointer) {
  struct Case {
    const char* aim;
    Vec3 world;
    const char* selected;  // nullptr: nothing
  };
  for (const Case& c :
       {Case{"the centre box", {0, 0.5f, 0}, "Centre box"}, Case{"the ground", {4, 0, 8}, "Ground"},
        Case{"the cylinder", {2, 0.75f, 5}, "Cylinder"}, Case{"the sky", {0, 40, 300}, nullptr}}) {
    SCOPED_TRACE(c.aim);
    Click(ScreenOf(c.world));
    Frames(1);
    const SceneNode* selected = frontEnd->Overlay().Selected();
    EXPECT_EQ(selected ? selected->Name() : "(nothing)", c.selected ? c.selected : "(nothing)");
  }
}

TEST_F(WindowOverlay, AClickSelectsNothingWhileTheOverlayIsHidden) {
  Click(ScreenOf({0, 0.5f, 0}));
  Frames(1);
  EXPECT_EQ(frontEnd->Overlay().Selected(), nullptr);
}

TEST_F(WindowOverlayShown, APressOnTheOverlaySteersNothing) {
  SceneNode& walker = Node("Walker");
  const Vec3 start = walker.Position();
  Press({150, 500});  // on the scene tree, in the joystick's half of the screen
  Frames(1);
  MoveTo({250, 500});
  Frames(10);
  EXPECT_TRUE(InputModule::Current()->Pointer().overUi);
  EXPECT_EQ(walker.Position(), start);
}

TEST_F(WindowOverlayShown, TheSelectionReadsEmptyOnceItsNodeIsGone) {
  frontEnd->Overlay().Select(&Node("Sphere"));
  Frames(1);
  engine().Destroy(Node("Sphere"));
  Frames(2);
  EXPECT_EQ(frontEnd->Overlay().Selected(), nullptr);
}

TEST_F(WindowOverlay, F12SavesAScreenshotInTheScreenshotFolder) {
  Key(SDL_SCANCODE_F12, true);
  Frames(1);
  const auto folder = world->TempDir() / "screenshots";
  int pngs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    pngs += entry.path().extension() == ".png";
  EXPECT_EQ(pngs, 1);
  EXPECT_TRUE(frontEnd->ScreenshotSaved());
}

TEST_F(WindowOverlay, F11TogglesFullScreen) {
  Key(SDL_SCANCODE_F11, true);
  Key(SDL_SCANCODE_F11, false);
  Frames(1);
  EXPECT_TRUE(frontEnd->Fullscreen());
  Key(SDL_SCANCODE_F11, true);
  Frames(1);
  EXPECT_FALSE(frontEnd->Fullscreen());
}

TEST_F(WindowOverlay, AResizedWindowGivesTheEngineAndThePictureItsNewSize) {
  SDL_SetWindowSize(SDL_GL_GetCurrentWindow(), 800, 600);
  const Picture p = Shoot(3);
  EXPECT_EQ(frontEnd->ScreenSize(), Vec2(800, 600));
  EXPECT_EQ(InputModule::Current()->ScreenWidth(), 800);
  EXPECT_EQ(InputModule::Current()->ScreenHeight(), 600);
  EXPECT_EQ(p.width, 800);
  EXPECT_EQ(p.height, 600);
  EXPECT_TRUE(SameHue(p.At(ScreenOf({0, 0.5f, 0})), {0.9f, 0.12f, 0.1f}));
}

}  // namespace
