// The front end's temporary UI layout: the reference canvas scaled to the screen and centred on
// it, each node's rectangle at its offset from its parent's centre (+y up).

#include "frontend/ui_layout.h"

#include <gtest/gtest.h>

#include "platform/scene/engine.h"
#include "platform/ui/ui_rect.h"
#include "tests/support/test_world.h"

namespace {

TEST(UiLayout, TheCanvasScalesByTheSmallerRatioAndStaysCentred) {
  TestWorld w;
  const int ui = w.engine().LayerNames().NameToLayer("UI");
  SceneNode& root = w.engine().CreateNode("HUD");
  root.SetLayer(ui);
  SceneNode& bar = w.engine().CreateNode("Bar", &root);
  bar.SetLayer(ui);
  bar.AddComponent<UiRect>().anchoredPosition = {100, 300};
  SceneNode& label = w.engine().CreateNode("Label", &bar);  // no UiRect: its local position
  label.SetLayer(ui);
  label.SetLocalPosition({0, -50, 0});
  struct Case {
    const char* name;
    Vec2 screen;
    Vec2 barCentre, labelCentre, size;
  };
  for (const Case& c : {Case{"reference", {1280, 720}, {740, 60}, {740, 110}, kDefaultSize},
                        Case{"twice", {2560, 1440}, {1480, 120}, {1480, 220}, kDefaultSize * 2},
                        Case{"tall: scaled by width, centred up and down",
                             {1280, 1440},
                             {740, 420},
                             {740, 470},
                             kDefaultSize}}) {
    SCOPED_TRACE(c.name);
    const ScreenRect b = UiScreenRect(bar, c.screen);
    EXPECT_EQ(b.Centre(), c.barCentre);
    EXPECT_EQ(b.size, c.size);
    EXPECT_EQ(UiScreenRect(label, c.screen).Centre(), c.labelCentre);
    EXPECT_TRUE(b.Contains(c.barCentre));
    EXPECT_FALSE(b.Contains(b.Max()));
  }
}

}  // namespace
