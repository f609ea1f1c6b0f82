// UI and material tweens: anchored positions, angles about Z, the colour of images, sprites and
// texts, fill amounts, per-renderer material colours, and the refusals for missing elements.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/mesh_renderer.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/world_sprite.h"
#include "tests/library/tween_fixture.h"
#include "tests/support/case_names.h"

namespace {

using QuentoUtilities::Quento;
using namespace tween_test;

TEST_F(TweenTest, PositionAddUIMovesByXYAndDropsZ) {
  UiRect& rect = node->AddComponent<UiRect>();
  rect.anchoredPosition = Vec2(5, 5);
  // The end is (5, 5) + (10, 20) = (15, 25); the z of 99 has no counterpart in an anchored
  // position.
  Quento::PositionAddUI(node, Vec3(10, 20, 99), 0.5f, 0, done.Callback());
  rect.anchoredPosition = Vec2(-100, 0);  // the end was fixed at the call
  w.RunFor(1.0f);
  EXPECT_EQ(done.calls, 1);
  EXPECT_EQ(rect.anchoredPosition, Vec2(15, 25));
}

TEST_F(TweenTest, PositionUIWithAStartJumpsThere) {
  UiRect& rect = node->AddComponent<UiRect>();
  // The rect's own position is not the start here: one step from 100 towards 200 in 1 s gives
  // about 101.67.
  Quento::PositionUI(node, Vec2(100, 0), Vec2(200, 0), 1.0f);
  EXPECT_NEAR(rect.anchoredPosition.x, 100 + 100 * kFrame, 1e-3f);
}

// From 0 to 270 the shorter way is -90, so half-way is -45. With add set, the argument is a turn
// on top of the start: 20 + 30 = 50, passing 35.
struct AngleCase {
  float start;  // degrees about Z before the call
  bool add;
  float end;      // argument of the call
  float halfWay;  // expected angle half-way
  float finalAngle;
};

class EulerUi : public TweenTest, public ::testing::WithParamInterface<AngleCase> {};

TEST_P(EulerUi, TurnsAboutZAlongTheShorterArc) {
  const AngleCase c = GetParam();
  node->AddComponent<UiRect>();
  node->SetLocalRotation(Quat::Euler(0, 0, c.start));
  if (c.add)
    Quento::EulerAddUI(node, c.end, 1.0f, 0, done.Callback());
  else
    Quento::EulerUI(node, c.end, 1.0f, 0, done.Callback());
  w.RunFor(0.5f - kFrame);
  EXPECT_THAT(node->LocalRotation(), QuatNear(Quat::Euler(0, 0, c.halfWay), 0.5f));
  w.RunFor(0.6f);
  EXPECT_EQ(done.calls, 1);
  EXPECT_THAT(node->LocalRotation(), QuatNear(Quat::Euler(0, 0, c.finalAngle)));
}

INSTANTIATE_TEST_SUITE_P(Angles, EulerUi,
                         ::testing::Values(AngleCase{0, false, 90, 45, 90},
                                           AngleCase{0, false, 270, -45, -90},
                                           AngleCase{20, true, 30, 35, 50}),
                         [](const auto& info) {
                           return (info.param.add ? "Add" : "To") + NameWord(info.param.end) +
                                  "From" + NameWord(info.param.start);
                         });

TEST_F(TweenTest, EulerUIWithAStartAngleJumpsThere) {
  node->AddComponent<UiRect>();
  // The four numbers are start, end, duration and delay. The start replaces the node's current
  // angle, and one step of 1/60 along the arc of 90 degrees gives about 91.5.
  Quento::EulerUI(node, 90.0f, 180.0f, 1.0f, 0.0f);
  EXPECT_THAT(node->LocalRotation(),
              QuatNear(Quat::Lerp(Quat::Euler(0, 0, 90), Quat::Euler(0, 0, 180), kFrame), 1e-3f));
}

// Which element a colour tween animates when several are on the node.
struct ElementCase {
  const char* name;
  bool image, sprite, label;
  int animated;  // 0 image, 1 sprite, 2 label
};

class ColourTarget : public TweenTest, public ::testing::WithParamInterface<ElementCase> {};

// Each row puts on a different set of elements and expects one of them to take the new colour. The
// others must remain white, which is the colour they are created with.
TEST_P(ColourTarget, ImageThenSpriteThenLabel) {
  const ElementCase c = GetParam();
  // A null entry marks an element the row leaves out; the check below skips it.
  std::vector<Color*> colours(3, nullptr);
  if (c.image) colours[0] = &node->AddComponent<UiImage>().color;
  if (c.sprite) colours[1] = &node->AddComponent<WorldSprite>().color;
  if (c.label) colours[2] = &node->AddComponent<TextLabel>().color;
  Quento::ColorImageUI(node, Color(1, 0, 0, 1), 0.2f, 0, done.Callback());
  w.RunFor(0.5f);
  EXPECT_EQ(done.calls, 1);
  for (int i = 0; i < 3; ++i) {
    if (!colours[i]) continue;
    EXPECT_EQ(*colours[i], i == c.animated ? Color(1, 0, 0, 1) : Color::White()) << i;
  }
}

// The label is present in every row, so it is chosen just in the row where neither image nor
// sprite stands before it. The row with all three settles that an image goes before a sprite.
INSTANTIATE_TEST_SUITE_P(Elements, ColourTarget,
                         ::testing::Values(ElementCase{"ImageAndLabel", true, false, true, 0},
                                           ElementCase{"SpriteAndLabel", false, true, true, 1},
                                           ElementCase{"LabelOnly", false, false, true, 2},
                                           ElementCase{"All", true, true, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The fade writes the whole colour, with red, green and blue as they were at the call, so the
// white set meanwhile is overwritten. After 16 of 30 steps alpha is about 0.47, and the end is the
// captured colour with alpha 0.
TEST_F(TweenTest, OpacityImageUIKeepsTheColourReadAtTheCall) {
  UiImage& image = node->AddComponent<UiImage>();
  image.color = Color(0.2f, 0.4f, 0.6f, 1.0f);
  Quento::OpacityImageUI(node, 0, 0.5f, 0, done.Callback());
  image.color = Color(1, 1, 1, 1);  // changed during the fade
  w.RunFor(0.25f);
  EXPECT_NEAR(image.color.r, 0.2f, 1e-6f);
  EXPECT_GT(image.color.a, 0.0f);
  w.RunFor(0.5f);
  EXPECT_EQ(image.color, Color(0.2f, 0.4f, 0.6f, 0.0f));
}

// The fill before the call must not matter. A full image drops to 1/60, about 0.017, with the
// default range of 0 to 1; one at 0.9 with the range 0.2 to 0.8 becomes 0.2 + 0.6/60 = 0.21.
struct FillCase {
  float current;
  float start, end;
  // When set, the overload without a range is called, and start and end are left unused.
  bool defaultRange;
  float afterCall;
};

class Fill : public TweenTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(Fill, StartsFromItsOwnStartWhateverTheFill) {
  const FillCase c = GetParam();
  UiImage& image = node->AddComponent<UiImage>();
  image.SetFillAmount(c.current);
  if (c.defaultRange)
    Quento::FillImageUI(node, 1.0f, 0, done.Callback());
  else
    Quento::FillImageUI(node, c.start, c.end, 1.0f, 0, done.Callback());
  EXPECT_NEAR(image.FillAmount(), c.afterCall, 1e-5f);
  w.RunFor(1.1f);
  EXPECT_EQ(done.calls, 1);
  EXPECT_FLOAT_EQ(image.FillAmount(), c.defaultRange ? 1.0f : c.end);
}

INSTANTIATE_TEST_SUITE_P(Ranges, Fill,
                         ::testing::Values(FillCase{1.0f, 0, 1, true, kFrame},
                                           FillCase{0.9f, 0.2f, 0.8f, false, 0.2f + 0.6f * kFrame}),
                         [](const auto& info) {
                           return "FillAt" + NameWord(info.param.current) +
                                  (info.param.defaultRange ? "DefaultRange" : "OwnRange");
                         });

// Both renderers are given the same material. The fade must end in a colour that belongs to the
// first renderer alone, so the second one and the shared material keep alpha 1.
TEST_F(TweenTest, OpacityMaterialFadesOnlyTheNodeItRunsOn) {
  auto shared = std::make_shared<RenderMaterial>(ShaderRef::Find("Standard"));
  shared->color = Color(0.5f, 0.5f, 0.5f, 1.0f);
  MeshRenderer& a = node->AddComponent<MeshRenderer>();
  MeshRenderer& b = w.engine().CreateNode("Other").AddComponent<MeshRenderer>();
  a.sharedMaterial = MaterialRef(shared, "");
  b.sharedMaterial = MaterialRef(shared, "");
  Quento::OpacityMaterial(node, 0.5f, 1.0f, 0, done.Callback());
  w.RunFor(1.1f);
  EXPECT_EQ(done.calls, 1);
  EXPECT_EQ(a.DrawnMaterial()->color, Color(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_EQ(b.DrawnMaterial()->color, Color(0.5f, 0.5f, 0.5f, 1.0f));
  EXPECT_EQ(shared->color, Color(0.5f, 0.5f, 0.5f, 1.0f));
}

// Goes from black to white in 60 frames, so red, green and blue are at about 0.017 when the call
// returns.
TEST_F(TweenTest, ColorMaterialWithAStartJumpsThere) {
  MeshRenderer& r = node->AddComponent<MeshRenderer>();
  Quento::ColorMaterial(node, Color(0, 0, 0, 1), Color(1, 1, 1, 1), 1.0f);
  EXPECT_NEAR(r.Material().color.g, kFrame, 1e-5f);
}

// A tween whose element goes away ends at its next step without onComplete.
struct GoneCase {
  const char* name;
  // Starts the tween under test with a duration of 0.5 s, far longer than the few frames run
  // before the host is checked.
  std::function<TaskHandle(SceneNode*, QuentoUtilities::Callback)> start;
  std::function<void(SceneNode&)> removeElement;
};

class ElementGone : public TweenTest, public ::testing::WithParamInterface<GoneCase> {};

// The node gets all three elements so that any row can start its tween. Four of 30 steps at most
// have run when the host is found empty, so the task ended early and did not simply finish.
TEST_P(ElementGone, EndsWithoutOnComplete) {
  node->AddComponent<UiImage>();
  node->AddComponent<UiRect>();
  node->AddComponent<MeshRenderer>();
  GetParam().start(node, done.Callback());
  w.Step();
  GetParam().removeElement(*node);
  w.Step();  // swept at the end of this frame
  w.Step();
  EXPECT_EQ(HostTasks(), 0u);
  w.RunFor(1.0f);
  EXPECT_EQ(done.calls, 0);
}

// EulerUI is ended by destroying the node, while the other rows remove a single component and
// leave the node in place.
INSTANTIATE_TEST_SUITE_P(
    Elements, ElementGone,
    ::testing::Values(
        GoneCase{"ImageColour",
                 [](SceneNode* n, auto c) { return Quento::ColorImageUI(n, Color(), 0.5f, 0, c); },
                 [](SceneNode& n) { n.RemoveComponent<UiImage>(); }},
        GoneCase{"Fill", [](SceneNode* n, auto c) { return Quento::FillImageUI(n, 0.5f, 0, c); },
                 [](SceneNode& n) { n.RemoveComponent<UiImage>(); }},
        GoneCase{"AnchoredPosition",
                 [](SceneNode* n, auto c) { return Quento::PositionUI(n, Vec2(9, 9), 0.5f, 0, c); },
                 [](SceneNode& n) { n.RemoveComponent<UiRect>(); }},
        GoneCase{"MaterialColour",
                 [](SceneNode* n, auto c) { return Quento::ColorMaterial(n, Color(), 0.5f, 0, c); },
                 [](SceneNode& n) { n.RemoveComponent<MeshRenderer>(); }},
        GoneCase{"Node", [](SceneNode* n, auto c) { return Quento::EulerUI(n, 40, 0.5f, 0, c); },
                 [](SceneNode& n) { n.GetEngine().Destroy(n); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Members refused on a node that lacks the element they need.
struct RefusalCase {
  const char* name;
  std::function<TaskHandle(SceneNode*, QuentoUtilities::Callback)> call;
  const char* message;
};

class MissingElement : public TweenTest, public ::testing::WithParamInterface<RefusalCase> {};

// The label matters because the colour tweens accept one; its presence must not satisfy members
// that need a rect, an image or a mesh. A refusal logs once, returns an empty handle and starts
// nothing, so the host node is not created either.
TEST_P(MissingElement, IsRefusedWithItsMessage) {
  node->AddComponent<TextLabel>();  // an element that none of these members may use
  EXPECT_TRUE(GetParam().call(node, done.Callback()).IsEmpty());
  EXPECT_EQ(w.log.Count(LogLevel::Error, GetParam().message), 1);
  w.RunFor(1.0f);
  EXPECT_EQ(done.calls, 0);
  EXPECT_EQ(w.engine().FindNode("Coroutine Manager"), nullptr);
}

// The first message is expected from members that need a UiRect, the second from those that need
// an image and from the colour members when they find no element to animate.
constexpr const char* kNotUi = "Le composant n'est pas un élément d'UI";
constexpr const char* kNotImage = "Le composant n'est pas une image";

// Overloads with and without a start have separate rows, so that both are seen to refuse. The
// message for a missing mesh also names the node, here Target.
INSTANTIATE_TEST_SUITE_P(
    Members, MissingElement,
    ::testing::Values(
        RefusalCase{"PositionUI",
                    [](SceneNode* n, auto c) { return Quento::PositionUI(n, Vec2(), 1, 0, c); },
                    kNotUi},
        RefusalCase{
            "PositionUIFromStart",
            [](SceneNode* n, auto c) { return Quento::PositionUI(n, Vec2(), Vec2(1, 1), 1, 0, c); },
            kNotUi},
        RefusalCase{"PositionAddUI",
                    [](SceneNode* n, auto c) { return Quento::PositionAddUI(n, Vec3(), 1, 0, c); },
                    kNotUi},
        RefusalCase{"EulerUI", [](SceneNode* n, auto c) { return Quento::EulerUI(n, 9, 1, 0, c); },
                    kNotUi},
        RefusalCase{"EulerUIFromStart",
                    [](SceneNode* n, auto c) { return Quento::EulerUI(n, 1, 9, 1, 0, c); }, kNotUi},
        RefusalCase{"EulerAddUI",
                    [](SceneNode* n, auto c) { return Quento::EulerAddUI(n, 9, 1, 0, c); }, kNotUi},
        RefusalCase{"FillImageUI",
                    [](SceneNode* n, auto c) { return Quento::FillImageUI(n, 1, 0, c); },
                    kNotImage},
        RefusalCase{"FillImageUIRange",
                    [](SceneNode* n, auto c) { return Quento::FillImageUI(n, 0, 1, 1, 0, c); },
                    kNotImage},
        RefusalCase{
            "GradientImageUI",
            [](SceneNode* n, auto c) { return Quento::GradientImageUI(n, ColorGradient{}, 0, c); },
            kNotImage},
        RefusalCase{"ColorMaterial",
                    [](SceneNode* n, auto c) { return Quento::ColorMaterial(n, Color(), 1, 0, c); },
                    "Quento.ColorMaterial: the node \"Target\" draws no mesh"}),
    [](const auto& info) { return std::string(info.param.name); });

// No label is added here, since these members would take it as their target. Three refusals in one
// test give the same message three times.
TEST_F(TweenTest, ColourMembersRefuseANodeWithoutImageSpriteOrText) {
  EXPECT_TRUE(Quento::OpacityImageUI(node, 0, 1, 0, done.Callback()).IsEmpty());
  EXPECT_TRUE(Quento::ColorImageUI(node, Color(), 1, 0, done.Callback()).IsEmpty());
  EXPECT_TRUE(Quento::ColorImageUI(node, Color(), Color(), 1, 0, done.Callback()).IsEmpty());
  EXPECT_EQ(w.log.Count(LogLevel::Error, kNotImage), 3);
  w.RunFor(1.0f);
  EXPECT_EQ(done.calls, 0);
}

}  // namespace
