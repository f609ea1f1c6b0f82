// Where the HUD painter draws UI nodes: those with a UiRect where the platform's layout puts
// them (the rectangle the UI's hit test uses), those without one at their local x and y from the
// centre of the rectangle they lie in.

#include "frontend/hud_layout.h"

#include <gtest/gtest.h>

#include "platform/scene/engine.h"
#include "platform/ui/ui_rect.h"
#include "tests/support/test_world.h"

namespace {

class HudLayout : public ::testing::Test {
 protected:
  SceneNode& Ui(const char* name, SceneNode* parent = nullptr) {
    SceneNode& n = w.engine().CreateNode(name, parent);
    n.SetLayer(w.engine().LayerNames().NameToLayer("UI"));
    return n;
  }
  UiRect& Rect(SceneNode& n, Vec2 anchor, Vec2 pivot, Vec2 position, Vec2 size) {
    UiRect& r = n.AddComponent<UiRect>();
    r.anchor = anchor;
    r.pivot = pivot;
    r.anchoredPosition = position;
    r.size = size;
    return r;
  }
  TestWorld w;
};

TEST_F(HudLayout, ANodeWithAUiRectTakesThePlatformsRectangleOnEveryScreenSize) {
  SceneNode& hud = Ui("HUD");  // no UiRect: its children lay out in the screen
  SceneNode& panel = Ui("Panel", &hud);
  const UiRect& panelRect = Rect(panel, {0.5f, 1}, {0.5f, 1}, {0, -96}, {440, 250});
  SceneNode& button = Ui("Button", &panel);
  const UiRect& buttonRect = Rect(button, {0.5f, 0}, {0.5f, 0}, {0, 16}, {220, 64});
  for (const Vec2 screen : {Vec2{1280, 720}, Vec2{800, 600}, Vec2{2560, 1440}}) {
    SCOPED_TRACE(std::to_string(screen.x) + " x " + std::to_string(screen.y));
    const ScreenRect p = HudRectOf(panel, screen);
    EXPECT_EQ(p.min, ScreenRectOf(panelRect, screen).min);
    EXPECT_EQ(p.max, ScreenRectOf(panelRect, screen).max);
    EXPECT_EQ(p.min, Vec2(screen.x * 0.5f - 220, 96)) << "hung from the top centre";
    EXPECT_EQ(p.Size(), Vec2(440, 250)) << "canvas units are pixels";
    const ScreenRect b = HudRectOf(button, screen);
    EXPECT_EQ(b.min, ScreenRectOf(buttonRect, screen).min);
    EXPECT_EQ(b.max, Vec2(screen.x * 0.5f + 110, 96 + 250 - 16)) << "on the panel's bottom edge";
  }
}

TEST_F(HudLayout, ANodeWithoutAUiRectSitsAtItsLocalXAndYFromItsRectanglesCentre) {
  const Vec2 screen{1280, 720};
  SceneNode& hud = Ui("HUD");
  SceneNode& floating = Ui("+3", &hud);
  floating.SetLocalPosition({200, 100, 0});
  SceneNode& panel = Ui("Panel", &hud);
  Rect(panel, {0, 0}, {0, 0}, {100, 100}, {400, 200});  // x 100..500, y 420..620 from the top
  SceneNode& inPanel = Ui("Note", &panel);
  inPanel.SetLocalPosition({-50, 20, 0});
  SceneNode& group = Ui("Group", &panel);  // without a UiRect: takes no part
  group.SetLocalPosition({1000, 1000, 0});
  SceneNode& inGroup = Ui("Deep", &group);
  inGroup.SetLocalPosition({10, -10, 0});
  struct Case {
    const char* name;
    const SceneNode& node;
    Vec2 at;
  };
  for (const Case& c :
       {Case{"a floating text: from the screen's centre, +y up", floating, {840, 260}},
        Case{"in a panel: from the panel's centre", inPanel, {250, 500}},
        Case{"in a group without a rectangle: from the panel's centre", inGroup, {310, 530}}}) {
    SCOPED_TRACE(c.name);
    const ScreenRect r = HudRectOf(c.node, screen);
    EXPECT_EQ(r.Center(), c.at);
    EXPECT_EQ(r.Size(), Vec2(0, 0));
  }
}

}  // namespace
