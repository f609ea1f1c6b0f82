// Gradient materials: the six properties in their order, the shader of each type, one colour
// collected per frame before the material is put on the image or sprite.

#include "library/gradient.h"

#include <string>
#include <vector>

#include "platform/ui/ui_image.h"
#include "platform/ui/world_sprite.h"
#include "tests/library/tween_fixture.h"
#include "tests/support/case_names.h"

namespace {

using QuentoUtilities::GradientCreator;
using QuentoUtilities::Quento;
using QuentoUtilities::UI::GradientUI;
using namespace tween_test;

// Checks how a colour gradient becomes a render material, both when it is built directly and when
// a task puts it on a node's image or sprite. RedGreenBlue supplies the usual input and
// ExpectGradientProperties holds the expected result, so both paths are measured against the same
// values. The node tests run in the fixture's world: they make the call, step frame by frame and
// look for the material once the colours have been collected.
const Color kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1);

// The middle key sits at 0.8, so copied key times would give the anchors 0, 0.8, 1 instead of the
// even 0, 0.5, 1 that the tests expect.
ColorGradient RedGreenBlue() {
  ColorGradient g;
  g.colorKeys = {{kRed, 0.0f}, {kGreen, 0.8f}, {kBlue, 1.0f}};
  g.alphaKeys = {{1.0f, 0.0f}, {0.0f, 1.0f}};  // fades out: not used
  return g;
}

// Needs one anchor per colour. The five alphas and their anchors are the same for any gradient, so
// they are not parameters.
void ExpectGradientProperties(const RenderMaterial& m, const std::vector<Color>& colors,
                              const std::vector<float>& anchors) {
  EXPECT_EQ(m.PropertyOrder(),
            (std::vector<std::string>{"_Colors", "_ColorAnchors", "_Alphas", "_AlphaAnchors",
                                      "_ColorCount", "_AlphaCount"}));
  // Leaves the helper before the next line dereferences a null array; the calling test itself goes
  // on.
  ASSERT_NE(m.GetColorArray("_Colors"), nullptr);
  EXPECT_EQ(*m.GetColorArray("_Colors"), colors);
  EXPECT_EQ(*m.GetFloatArray("_ColorAnchors"), anchors);
  EXPECT_EQ(*m.GetFloatArray("_Alphas"), (std::vector<float>{1, 1, 1, 1, 1}));
  EXPECT_EQ(*m.GetFloatArray("_AlphaAnchors"), (std::vector<float>{0, 0.3f, 0.5f, 0.7f, 1}));
  EXPECT_EQ(*m.GetInt("_ColorCount"), static_cast<int>(colors.size()));
  EXPECT_EQ(*m.GetInt("_AlphaCount"), 5);
}

TEST(GradientMaterials, CreatorSetsTheSixPropertiesIgnoringKeyTimesAndAlphaKeys) {
  auto m = Quento::GradientMaterialCreator(RedGreenBlue());
  ASSERT_NE(m, nullptr);
  ExpectGradientProperties(*m, {kRed, kGreen, kBlue}, {0, 0.5f, 1});
  EXPECT_EQ(m->GetShader().Name(), "Velmo/Sprites/LinearAlphaGradient");
}

// The type is a plain int so that values such as 3 and -1 can be cast to the enum too.
struct ShaderCase {
  int type;
  const char* shader;  // empty: no shader found
};

class GradientShader : public ::testing::TestWithParam<ShaderCase> {};

TEST_P(GradientShader, IsLookedUpByTheTypesName) {
  auto m = Quento::GradientMaterialCreator(
      RedGreenBlue(), static_cast<GradientCreator::GradientType>(GetParam().type));
  EXPECT_EQ(m->GetShader().Name(), GetParam().shader);
  EXPECT_EQ(m->GetShader().IsEmpty(), std::string(GetParam().shader).empty());
}

INSTANTIATE_TEST_SUITE_P(Types, GradientShader,
                         ::testing::Values(ShaderCase{0, "Velmo/Sprites/LinearAlphaGradient"},
                                           ShaderCase{1, "Velmo/Sprites/LinearGradient"},
                                           ShaderCase{2, "Velmo/Sprites/RadialAlphaGradient"},
                                           ShaderCase{3, ""}, ShaderCase{-1, ""}),
                         [](const auto& info) { return "Type" + NameWord(info.param.type); });

TEST(GradientMaterials, EveryCallGivesANewMaterial) {
  const ColorGradient g = RedGreenBlue();
  auto a = Quento::GradientMaterialCreator(g, GradientCreator::GradientType::Linear);
  auto b = Quento::GradientMaterialCreator(g, GradientCreator::GradientType::Linear);
  // Both results are still held here, so the second cannot have reused the address of a freed
  // first one.
  EXPECT_NE(a, b);
}

// Even spacing divides by the number of keys minus one, which is zero for a single key; its anchor
// must come out as 0, not NaN.
TEST(GradientMaterials, OneOrNoColourKeysGiveFiniteAnchors) {
  ColorGradient one;
  one.colorKeys = {{kGreen, 0.4f}};
  ExpectGradientProperties(*Quento::GradientMaterialCreator(one), {kGreen}, {0.0f});
  // Without keys the colour array must still be set, only empty, with a count of 0.
  ExpectGradientProperties(*Quento::GradientMaterialCreator(ColorGradient{}), {}, {});
}

TEST(GradientMaterials, CreatorTaskWaitsOneFrameAndDoesNothing) {
  TestWorld w;
  GradientCreator op(RedGreenBlue(), GradientCreator::GradientType::Linear);
  TaskHost::Instance()->StartTask(op.Execute());
  EXPECT_EQ(TaskHost::Instance()->TaskCount(), 1u);
  w.Step();
  EXPECT_EQ(TaskHost::Instance()->TaskCount(), 0u);
}

TEST_F(TweenTest, GradientImageUICollectsOneColourPerFrameThenAppliesIt) {
  UiImage& image = node->AddComponent<UiImage>();
  WorldSprite& sprite = node->AddComponent<WorldSprite>();
  Quento::GradientImageUI(node, RedGreenBlue(), 0, done.Callback(),
                          GradientUI::GradientType::RadialAlpha);
  // Three colours take three frames: with red taken inside the call, green and blue follow in
  // frames 1 and 2, and frame 3 applies the material.
  for (int frame = 1; frame <= 2; ++frame) {
    w.Step();
    EXPECT_TRUE(image.material.IsEmpty()) << frame;
  }
  w.Step();  // the third frame after the call
  ASSERT_FALSE(image.material.IsEmpty());
  EXPECT_EQ(done.calls, 1);
  ExpectGradientProperties(*image.material.Get(), {kRed, kGreen, kBlue}, {0, 0.5f, 1});
  EXPECT_EQ(image.material->GetShader().Name(), "Velmo/Sprites/RadialAlphaGradient");
  EXPECT_TRUE(sprite.material.IsEmpty());  // the image only
}

TEST_F(TweenTest, GradientImageUIOnASpriteAfterADelay) {
  WorldSprite& sprite = node->AddComponent<WorldSprite>();
  ColorGradient two;
  two.colorKeys = {{kRed, 0}, {kBlue, 1}};
  Quento::GradientImageUI(node, two, 0.5f, done.Callback());
  // 0.5 s at 60 frames per second is 30 steps. Two colours then put the material on the sprite in
  // step 32.
  w.Steps(30);  // the wait ends: first colour
  w.Step();     // second colour
  EXPECT_TRUE(sprite.material.IsEmpty());
  w.Step();
  ASSERT_FALSE(sprite.material.IsEmpty());
  EXPECT_EQ(done.calls, 1);
  ExpectGradientProperties(*sprite.material.Get(), {kRed, kBlue}, {0, 1});
}

TEST_F(TweenTest, GradientImageUIOfARemovedImageAppliesNothing) {
  node->AddComponent<UiImage>();
  Quento::GradientImageUI(node, RedGreenBlue(), 0, done.Callback());
  // The image goes while colours are still being collected. The task must end by itself, without
  // calling onComplete.
  node->RemoveComponent<UiImage>();
  w.Steps(5);
  EXPECT_EQ(done.calls, 0);
  EXPECT_EQ(HostTasks(), 0u);
}

}  // namespace
