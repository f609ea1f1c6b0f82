// What the window shows of the fixture scene: colours where the camera projects each thing, the
// HUD where its layout puts it, the world's axes unmirrored, the field of view, see-through
// zones, world texts, sprites, particle bursts and lights.

#include "frontend/hud_layout.h"
#include "frontend/world_renderer.h"
#include "platform/scene/engine.h"
#include "platform/ui/camera.h"
#include "platform/ui/light.h"
#include "platform/ui/particle_effect.h"
#include "platform/ui/sprite.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/world_sprite.h"
#include "tests/frontend/window_fixture.h"

namespace {

// Expected colours, with channels from 0 to 1. Surfaces that show their colour unchanged, such as
// the sunlit ground and the HUD, are compared by value with Near; solids, whose visible faces may
// be shaded, are compared by hue.
const Color kGround{0.435f, 0.659f, 0.290f};
const Color kRed{0.9f, 0.12f, 0.1f};
const Color kBlue{0.1f, 0.2f, 0.95f};
const Color kMagenta{1.0f, 0.0f, 1.0f};
const Color kWhite{1.0f, 1.0f, 1.0f};

using WindowDrawing = WindowTest;

// Pixels of the picture with the hue of `c` inside the box of `half` pixels around `centre`
// (the whole picture when `half` is 0).
int CountHue(const Picture& p, Color c, Vec2 centre = {}, int half = 0) {
  // With `half` at 0 the centre is ignored. Otherwise the upper bounds are exclusive, giving a
  // square of 2 x half pixels a side. It is not clamped, so it has to lie inside the picture.
  const int x0 = half ? static_cast<int>(centre.x) - half : 0;
  const int y0 = half ? static_cast<int>(centre.y) - half : 0;
  const int x1 = half ? static_cast<int>(centre.x) + half : p.width;
  const int y1 = half ? static_cast<int>(centre.y) + half : p.height;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += HasHue(p.At(x, y), c);
  return n;
}

TEST_F(WindowDrawing, TheFixtureShowsItsGroundBoxAndHudWhereTheyBelong) {
  const Picture p = Shoot(3);
  ASSERT_EQ(p.width, 1280);
  ASSERT_EQ(p.height, 720);
  // A face turned to the sun shows its colour unchanged: the ground, seen from above.
  EXPECT_TRUE(Near(p.At(ScreenOf({5, 0, -4})), kGround, 0.02f));
  EXPECT_TRUE(SameHue(p.At(ScreenOf({0, 0.5f, 0})), kRed));
  // The rectangle comes from the same layout function for any screen size, so the samples follow
  // the bar if the fixture moves it. They sit at a quarter and three quarters of its width, on
  // either side of the half fill.
  const ScreenRect bar = HudRectOf(Node("Bar"), frontEnd->ScreenSize());
  const float y = bar.Center().y;
  EXPECT_TRUE(Near(p.At({bar.min.x + bar.Size().x * 0.25f, y}), kMagenta, 0.01f));
  EXPECT_FALSE(Near(p.At({bar.min.x + bar.Size().x * 0.75f, y}), kMagenta, 0.3f))
      << "the bar is filled to half only";
}

struct Shape {
  const char* node;
  Color color;
};

TEST_F(WindowDrawing, EveryPrimitiveKindDrawsInItsColourWhereTheCameraProjectsIt) {
  const Picture p = Shoot();
  for (const Shape& s :
       {Shape{"Centre box", kRed}, Shape{"Right box", kBlue}, Shape{"Sphere", {0.95f, 0.5f, 0.05f}},
        Shape{"Walker", {0.95f, 0.76f, 0.19f}}, Shape{"Capsule", {0.55f, 0.15f, 0.8f}},
        Shape{"Cylinder", {0.1f, 0.85f, 0.9f}}})
    EXPECT_TRUE(SameHue(p.At(ScreenOf(Node(s.node).Position())), s.color)) << s.node;
}

TEST_F(WindowDrawing, ABoxAtTheCameraRightAppearsOnTheScreenRight) {
  SceneNode& camera = Node("Main Camera");
  SceneNode& box = Node("Right box");
  for (float yaw : {0.0f, 90.0f, 215.0f}) {
    SCOPED_TRACE("camera turned " + std::to_string(yaw) + " degrees");
    camera.SetEulerAngles({30, yaw, 0});
    // The box is placed from the camera's own axes after the turn, 9 units ahead and 2.5 to the
    // right, so the same screen side is expected at every yaw.
    box.SetPosition(camera.Position() + camera.Forward() * 9.0f + camera.Right() * 2.5f);
    const Picture p = Shoot();
    const Vec2 at = ScreenOf(box.Position());
    // 640 is the middle of the 1280-pixel picture. The three checks separate the causes: this one
    // tests the projection alone, the next what was drawn there, and the last that nothing blue is
    // at the mirrored x, for example 520 for 760.
    EXPECT_GT(at.x, 640.0f + 100.0f) << "the camera's projection";
    EXPECT_TRUE(SameHue(p.At(at), kBlue)) << "what the window drew there";
    EXPECT_FALSE(SameHue(p.At({1280.0f - at.x, at.y}), kBlue)) << "the mirrored place";
  }
}

TEST_F(WindowDrawing, ANarrowerFieldOfViewZoomsIn) {
  Camera* camera = Camera::Main();
  ASSERT_NE(camera, nullptr);
  const int wide = CountHue(Shoot(), kRed);
  camera->SetFieldOfView(30.0f);
  const int narrow = CountHue(Shoot(), kRed);
  // The floor on the wide count keeps the ratio below meaningful: with no red pixels at first, a
  // single one would pass it. Going from 60 to 30 degrees enlarges lengths by tan 30 / tan 15,
  // about 2.15, and areas about 4.6 times, so a factor of 3 leaves a margin.
  EXPECT_GT(wide, 500);
  EXPECT_GT(narrow, wide * 3) << "a box seen through half the angle covers four times the pixels";
}

TEST_F(WindowDrawing, ASeeThroughZoneShowsOneLayerOfItsColourOverTheGround) {
  // Alpha 0.35 of lit white over the lit ground, on the ground or above it (its far side unseen).
  const Color expected = kWhite * 0.35f + kGround * 0.65f;
  // One layer gives a red of 0.35 + 0.65 x 0.435 = 0.633. If the far side were blended too, it
  // would be 0.35 + 0.65 x 0.633 = 0.761, well outside the tolerance of 0.03.
  SceneNode& zone = Node("Zone");
  for (float height : {0.025f, 1.0f}) {
    SCOPED_TRACE("at the height " + std::to_string(height));
    zone.SetPosition({-4, height, -2});
    EXPECT_TRUE(Near(Shoot().At(ScreenOf(zone.Position() + Vec3{0, 0.025f, 0})), expected, 0.03f));
  }
}

TEST_F(WindowDrawing, AWorldTextShowsWhereItsNodeIs) {
  // Taken once and used for both counts. The second, with the label hidden, shows that the white
  // pixels came from the text and not from something behind it.
  const Vec2 at = ScreenOf(Node("Label").Position());
  EXPECT_GT(CountNear(Shoot(), kWhite, 0.1f, at, 20), 15);
  Node("Label").SetActive(false);
  EXPECT_EQ(CountNear(Shoot(), kWhite, 0.1f, at, 20), 0);
}

TEST_F(WindowDrawing, AHudTextWithoutARectangleShowsAtItsLocalPixelsFromTheScreensCentre) {
  SceneNode& text = engine().CreateNode("+3", &Node("HUD"));
  text.SetLayer(engine().LayerNames().NameToLayer("UI"));
  // Local y points up while picture y points down: from the centre (640, 360) the text lands at
  // (640 + 300, 360 + 200) = (940, 560). With y not flipped it would be at (940, 160), where the
  // last check looks.
  text.SetLocalPosition({300, -200, 0});
  text.AddComponent<TextLabel>().text = "+3";
  const Picture p = Shoot();
  EXPECT_GT(CountNear(p, kWhite, 0.1f, {940, 560}, 25), 15);
  EXPECT_EQ(CountNear(p, kWhite, 0.1f, {940, 160}, 25), 0) << "mirrored up and down";
}

TEST_F(WindowDrawing, AWorldSpriteIsAFlatQuadOfItsColour) {
  SceneNode& n = engine().CreateNode("Sprite");
  n.SetPosition({4, 1, -4});
  // No sprite image is set, so the colour alone fills the quad.
  n.AddComponent<WorldSprite>().color = {0.0f, 1.0f, 0.0f, 1.0f};
  EXPECT_TRUE(Near(Shoot().At(ScreenOf(n.Position())), {0, 1, 0}, 0.02f));
}

SpriteRef LoadSprite(const char* path) {
  std::string error;
  auto sprite = Sprite::LoadAsset(path, error);
  // A failed load is recorded with its reason, but the test goes on with an empty sprite.
  EXPECT_TRUE(sprite) << error;
  return SpriteRef(sprite, path);
}

const Color kSpriteRed{230 / 255.0f, 30 / 255.0f, 20 / 255.0f};  // fixtures/Sprites/Red.png

TEST_F(WindowDrawing, ASpritesImageShowsAtItsSizeTintedByItsColour) {
  SceneNode& n = engine().CreateNode("Sprite");
  n.SetPosition({4, 1, -4});
  WorldSprite& sprite = n.AddComponent<WorldSprite>();
  sprite.sprite = LoadSprite("Sprites/Red");
  // 100 pixels wide at 100 pixels a unit: one unit across, facing the camera.
  const Vec3 right = Node("Main Camera").Right();
  const Picture p = Shoot();
  EXPECT_TRUE(Near(p.At(ScreenOf(n.Position())), kSpriteRed, 0.02f));
  // The sprite reaches 0.5 units to each side of its node, so 0.45 is just inside and 0.55 just
  // outside, where the ground shows. Moving along the camera's right axis keeps the samples in the
  // plane of the quad.
  EXPECT_TRUE(Near(p.At(ScreenOf(n.Position() + right * 0.45f)), kSpriteRed, 0.02f));
  EXPECT_TRUE(Near(p.At(ScreenOf(n.Position() + right * 0.55f)), kGround, 0.02f));
  // The tint multiplies channel by channel: red 230/255 x 0 = 0, while green and blue keep the
  // image's values.
  sprite.color = {0, 1, 1, 1};
  EXPECT_TRUE(Near(Shoot().At(ScreenOf(n.Position())), {0, kSpriteRed.g, kSpriteRed.b}, 0.02f));
}

TEST_F(WindowDrawing, AHudImagesSpriteFillsItsRectangleUpToItsFillAmount) {
  SceneNode& bar = Node("Bar");
  UiImage* image = bar.GetComponent<UiImage>();
  image->sprite = LoadSprite("Sprites/Red");
  // A white tint leaves the image's colours as they are; the bar's own colour would change them.
  image->color = Color::White();
  const Picture p = Shoot();
  const ScreenRect rect = HudRectOf(bar, frontEnd->ScreenSize());
  const float y = rect.Center().y;
  EXPECT_TRUE(Near(p.At({rect.min.x + rect.Size().x * 0.25f, y}), kSpriteRed, 0.02f));
  EXPECT_FALSE(Near(p.At({rect.min.x + rect.Size().x * 0.75f, y}), kSpriteRed, 0.2f));
}

TEST_F(WindowDrawing, AnImageThatCannotBeReadIsOneErrorAndAPlainQuad) {
  SceneNode& n = engine().CreateNode("Sprite");
  n.SetPosition({4, 1, -4});
  WorldSprite& sprite = n.AddComponent<WorldSprite>();
  // LoadSprite expects success even for this file, so the failure has to appear later, when the
  // image is needed for drawing.
  sprite.sprite = LoadSprite("Sprites/Broken");
  sprite.color = {0, 1, 0, 1};
  // Three frames are drawn so that the counts below can tell one report from one per frame.
  EXPECT_TRUE(Near(Shoot(3).At(ScreenOf(n.Position())), {0, 1, 0}, 0.02f));
  EXPECT_EQ(world->log.CountContaining(LogLevel::Error, "Sprites/Broken"), 1);
  EXPECT_EQ(world->log.CountContaining(LogLevel::Error, "not an image"), 1);
}

TEST_F(WindowDrawing, AParticleBurstShowsUntilItsDurationIsOver) {
  SceneNode& n = engine().CreateNode("Poof");
  n.SetPosition({-2, 0.5f, -4});
  ParticleEffect& fx = n.AddComponent<ParticleEffect>();
  fx.effect = "poof";
  fx.duration = 0.5f;
  const Vec2 at = ScreenOf(n.Position());
  // Nothing may show before Play. This count also proves that the spot has no white of its own,
  // which the two later counts rely on.
  EXPECT_EQ(CountNear(Shoot(), kWhite, 0.15f, at, 80), 0);
  fx.Play();
  EXPECT_GT(CountNear(Shoot(2), kWhite, 0.15f, at, 80), 100);
  // These 30 frames come on top of the 2 already drawn, which takes the effect past its duration
  // of 0.5 seconds.
  EXPECT_EQ(CountNear(Shoot(30), kWhite, 0.15f, at, 80), 0) << "half a second later";
}

TEST_F(WindowDrawing, APointLightBrightensTheGroundUnderItInItsColour) {
  const Vec2 at = ScreenOf({5, 0, -4});
  SceneNode& n = engine().CreateNode("Lamp");
  n.SetPosition({5, 0.5f, -4});
  Light& light = n.AddComponent<Light>();
  light.color = {1, 0, 0, 1};
  light.intensity = 1.5f;
  light.range = 4.0f;
  const Color lit = Shoot().At(at);
  // The light is pure red, so red must rise from 0.435 to above 0.735 while green stays put; a
  // light that brightened all channels alike would fail the next line.
  EXPECT_GT(lit.r, kGround.r + 0.3f);
  EXPECT_NEAR(lit.g, kGround.g, 0.02f);
  // Switching the node off must bring back the plain ground colour, which ties the change to this
  // lamp.
  n.SetActive(false);
  EXPECT_TRUE(Near(Shoot().At(at), kGround, 0.02f));
}

TEST_F(WindowDrawing, WithoutAMainCameraTheWorldIsSkyAndTheHudStays) {
  Node("Main Camera").SetActive(false);
  const Picture p = Shoot();
  EXPECT_TRUE(Near(p.At(640, 500), WorldRenderer::kSky, 0.01f));
  const ScreenRect bar = HudRectOf(Node("Bar"), frontEnd->ScreenSize());
  // Five pixels in from the corner where the fill starts, so the sample lies in the filled half of
  // the bar.
  EXPECT_TRUE(Near(p.At(bar.min + Vec2{5, 5}), kMagenta, 0.01f));
}

}  // namespace
