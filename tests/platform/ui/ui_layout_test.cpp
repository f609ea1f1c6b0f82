// Where UI rectangles lie on the screen: anchors in the parent rectangle, pivots, sizes, the
// node's local position and scale, nesting, and the screen as the outermost rectangle.

#include "platform/ui/ui_layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "platform/ui/ui_rect.h"
#include "tests/support/test_world.h"

namespace {

// One node of a chain from the outermost down to the laid-out one.
struct Level {
  // When false, the four Vec2 fields below go unused; the node still gets its local position and
  // scale.
  bool hasRect;
  Vec2 anchor, anchoredPosition, size, pivot;
  Vec3 localPosition, localScale;
};
constexpr Vec2 kCentre = {0.5f, 0.5f};
// A node with a UiRect.
Level Rect(Vec2 anchor, Vec2 anchoredPosition, Vec2 size, Vec2 pivot, Vec3 localPosition = {},
           Vec3 localScale = Vec3::One()) {
  return {true, anchor, anchoredPosition, size, pivot, localPosition, localScale};
}
// A node without one.
Level Plain(Vec3 localPosition, Vec3 localScale) {
  return {false, {}, {}, {}, {}, localPosition, localScale};
}

constexpr Vec2 kScreen = {1280, 720};

// One row: the nodes are built in `chain` order, each under the one before, and the rectangle of
// the deepest one with a UiRect is compared.
struct LayoutCase {
  const char* name;
  Vec2 screen;
  std::vector<Level> chain;
  // Screen coordinates run y down from the top edge, so min is the top left corner, while anchors,
  // pivots and positions run y upwards.
  ScreenRect expected;
};
// GoogleTest finds this by argument-dependent lookup, so it stays in the namespace of LayoutCase;
// without it a failing case prints as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class Layout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Layout, GivesTheScreenRectangle) {
  const LayoutCase& c = GetParam();
  TestWorld w({}, {.physics = false, .navigation = std::nullopt});
  SceneNode* parent = nullptr;
  UiRect* last = nullptr;
  // Position and scale go onto nodes without a rectangle too; the case with a Plain level needs
  // that to show they are ignored.
  for (const Level& level : c.chain) {
    SceneNode& n = w.engine().CreateNode("level", parent);
    n.SetLocalPosition(level.localPosition);
    n.SetLocalScale(level.localScale);
    if (level.hasRect) {
      UiRect& r = n.AddComponent<UiRect>();
      r.anchor = level.anchor;
      r.anchoredPosition = level.anchoredPosition;
      r.size = level.size;
      r.pivot = level.pivot;
      last = &r;
    }
    parent = &n;
  }
  // A chain of Plain levels alone leaves nothing to measure, so ASSERT stops before the
  // dereference.
  ASSERT_NE(last, nullptr);
  const ScreenRect got = ScreenRectOf(*last, c.screen);
  // Exact comparison works because the cases use whole numbers and halves, which floats hold
  // without rounding.
  EXPECT_EQ(got.min, c.expected.min);
  EXPECT_EQ(got.max, c.expected.max);
}

// For the scaled parent, the pivot lies at the screen's centre (640, 360); the child's offset 10
// doubles to 20 and its size 10 to 20, giving x 650 to 670 and y 350 to 370. In the bottom-left
// case, y 20 to 70 measured upwards becomes 720 - 70 = 650 to 720 - 20 = 700. Under a negative
// scale min stays the smaller corner: a width of 100 mirrored about x = 0 spans -100 to 0. Case
// names must be unique and alphanumeric, as the lambda makes test names of them.
INSTANTIATE_TEST_SUITE_P(
    Cases, Layout,
    ::testing::Values(LayoutCase{"ACentredHundredSquare",
                                 kScreen,
                                 {Rect(kCentre, {0, 0}, {100, 100}, kCentre)},
                                 {{590, 310}, {690, 410}}},
                      LayoutCase{"BottomLeftAnchorAndPivotCountUpwards",
                                 kScreen,
                                 {Rect({0, 0}, {10, 20}, {200, 50}, {0, 0})},
                                 {{10, 650}, {210, 700}}},
                      LayoutCase{"TopRightAnchorAndPivot",
                                 kScreen,
                                 {Rect({1, 1}, {-10, -10}, {100, 40}, {1, 1})},
                                 {{1170, 10}, {1270, 50}}},
                      LayoutCase{"TheNodesLocalXAndYAddToTheAnchoredPosition",
                                 kScreen,
                                 {Rect(kCentre, {10, 0}, {20, 20}, kCentre, {100, -50, 7})},
                                 {{740, 400}, {760, 420}}},
                      LayoutCase{"NestedInTheParentsRectangle",
                                 kScreen,
                                 {Rect(kCentre, {0, 0}, {400, 300}, kCentre),
                                  Rect({0, 1}, {0, 0}, {100, 50}, {0, 1})},
                                 {{440, 210}, {540, 260}}},
                      LayoutCase{
                          "ANodeWithoutARectBetweenTakesNoPart",
                          kScreen,
                          {Rect(kCentre, {0, 0}, {400, 300}, kCentre),
                           Plain({55, 66, 0}, {3, 3, 3}), Rect({0, 1}, {0, 0}, {100, 50}, {0, 1})},
                          {{440, 210}, {540, 260}}},
                      LayoutCase{"AScaledParentScalesItsChildsOffsetAndSize",
                                 kScreen,
                                 {Rect(kCentre, {0, 0}, {100, 100}, kCentre, {}, {2, 2, 1}),
                                  Rect(kCentre, {10, 0}, {10, 10}, kCentre)},
                                 {{650, 350}, {670, 370}}},
                      LayoutCase{"AScaleAboutThePivot",
                                 kScreen,
                                 {Rect({0, 0}, {0, 0}, {100, 100}, {0, 0}, {}, {0.5f, 2, 1})},
                                 {{0, 520}, {50, 720}}},
                      LayoutCase{"ANegativeScaleMirrorsAboutThePivot",
                                 kScreen,
                                 {Rect({0, 0}, {0, 0}, {100, 100}, {0, 0}, {}, {-1, 1, 1})},
                                 {{-100, 620}, {0, 720}}},
                      LayoutCase{"ScaledToZeroIsAPoint",
                                 kScreen,
                                 {Rect(kCentre, {0, 0}, {100, 100}, kCentre, {}, Vec3::Zero())},
                                 {{640, 360}, {640, 360}}},
                      LayoutCase{"TheScreenIsTheOutermostRectangle",
                                 {640, 360},
                                 {Rect({1, 1}, {0, 0}, {100, 40}, {1, 1})},
                                 {{540, 0}, {640, 40}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenRect, HoldsItsTopAndLeftEdgesNotItsBottomAndRightOnes) {
  const ScreenRect r{{10, 20}, {30, 40}};
  EXPECT_TRUE(r.Contains({10, 20}));
  EXPECT_TRUE(r.Contains({29.9f, 39.9f}));
  EXPECT_FALSE(r.Contains({30, 30}));
  EXPECT_FALSE(r.Contains({20, 40}));
  EXPECT_FALSE(r.Contains({9.9f, 30}));
  // With no width or height the excluded right and bottom edges coincide with the included ones,
  // so not even its own corner is inside.
  const ScreenRect empty{{5, 5}, {5, 5}};
  EXPECT_FALSE(empty.Contains({5, 5}));
}

// Without a screen argument ScreenRectOf uses the current screen size. The rectangle sits in the
// bottom right corner, so a new size moves it: 800 - 10 = 790 and 600 - 10 = 590.
TEST(ScreenRect, FollowsTheInputsScreenSize) {
  TestWorld w({}, {.physics = false, .navigation = std::nullopt});
  UiRect& r = w.engine().CreateNode("corner").AddComponent<UiRect>();
  r.anchor = {1, 0};
  r.pivot = {1, 0};
  r.size = {10, 10};
  EXPECT_EQ(ScreenRectOf(r).max, Vec2(1280, 720));
  InputModule::Current()->QueueScreenSize(800, 600);
  // The new size is only queued above; the step applies it, so it comes before the second
  // measurement.
  w.Step();
  EXPECT_EQ(ScreenRectOf(r).min, Vec2(790, 590));
  EXPECT_EQ(ScreenRectOf(r).max, Vec2(800, 600));
}

}  // namespace
