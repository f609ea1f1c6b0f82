/*
 * Checks the camera's mapping between screen pixels and world points, its rays, its field of view
 * limits and the choice of the main camera. The fixture puts one tagged camera at the origin with
 * a 90 degree view, so half the view's height equals the depth and expected points can be worked
 * out by hand. Screen y grows downwards while world y grows upwards, and the z of a screen point
 * is its depth in front of the camera.
 */
#include "platform/ui/camera.h"

#include <gtest/gtest.h>

#include "platform/input/input_module.h"
#include "tests/support/near.h"
#include "tests/support/test_world.h"

namespace {

class CameraSpace : public ::testing::Test {
 protected:
  CameraSpace() {
    SceneNode& n = world.engine().CreateNode("camera");
    n.SetTag("MainCamera");
    cam = &n.AddComponent<Camera>();
    cam->fieldOfView = 90.0f;  // tan(45) = 1 keeps the figures readable
  }
  TestWorld world;
  Camera* cam = nullptr;
};

// Default screen 1280 x 720: aspect 16/9; at depth d the view spans +-d*16/9 by +-d.
TEST_F(CameraSpace, ScreenPointsAtDepthUnrotated) {
  const float a = 16.0f / 9.0f;
  struct Case {
    const char* name;
    Vec3 screen;
    Vec3 world;
  };
  const Case cases[] = {
      {"centre", {640, 360, 10}, {0, 0, 10}},
      {"top-left corner", {0, 0, 10}, {-10 * a, 10, 10}},
      {"bottom-right corner", {1280, 720, 10}, {10 * a, -10, 10}},
      {"right middle at depth 2", {1280, 360, 2}, {2 * a, 0, 2}},
      {"depth 0 is the camera", {0, 0, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(cam->ScreenToWorldPoint(c.screen), Vec3Near(c.world));
    // At depth 0 all pixels fall on the camera itself, so the way back cannot recover the pixel;
    // the tolerance of 1e9 takes x and y out of that case.
    EXPECT_THAT(cam->WorldToScreenPoint(c.world),
                Vec3Near(c.screen, c.screen.z == 0 ? 1e9f : 1e-2f));
  }
}

TEST_F(CameraSpace, FollowsTheNodesPoseButNotItsScale) {
  SceneNode& n = cam->Node();
  n.SetPosition({1, 2, 3});
  n.SetRotation(Quat::Euler(0, 90, 0));  // forward becomes +X, right becomes -Z
  n.SetLocalScale({3, 3, 3});
  EXPECT_EQ(cam->Position(), (Vec3{1, 2, 3}));
  EXPECT_THAT(cam->ScreenToWorldPoint({640, 360, 5}), Vec3Near({6, 2, 3}));
  // At depth 9/16 half the view's width is 9/16 * 16/9 = 1, so the right edge lies one unit along
  // -Z. A camera that took the node's scale of 3 would land elsewhere.
  EXPECT_THAT(cam->ScreenToWorldPoint({1280, 360, 9.0f / 16.0f}),
              Vec3Near({1 + 9.0f / 16.0f, 2, 3 - 1}));
  EXPECT_THAT(cam->WorldToScreenPoint({6, 2, 3}), Vec3Near({640, 360, 5}, 1e-3f));
  // Behind the camera: negative depth.
  EXPECT_LT(cam->WorldToScreenPoint({-4, 2, 3}).z, 0.0f);
}

TEST_F(CameraSpace, RayStartsAtTheCameraThroughThePixel) {
  cam->Node().SetPosition({0, 10, 0});
  cam->Node().SetRotation(Quat::Euler(90, 0, 0));  // looks straight down
  const Ray centre = cam->ScreenPointToRay({640, 360});
  EXPECT_THAT(centre.origin, Vec3Near({0, 10, 0}));
  EXPECT_THAT(centre.direction, Vec3Near({0, -1, 0}));
  // The top of the screen is +Z on the ground when looking down with forward tilted from +Z.
  const Ray top = cam->ScreenPointToRay({640, 0});
  const float s = std::sqrt(0.5f);
  // The top edge is 45 degrees off the centre: forward (0, -1, 0) plus up (0, 0, 1), normalised,
  // gives s = 0.707. Going 10 / s = 14.14 along it drops 10 to the ground and moves 10 along Z.
  EXPECT_THAT(top.direction, Vec3Near({0, -s, s}));
  EXPECT_THAT(top.GetPoint(10 / s), Vec3Near({0, 0, 10}));
  EXPECT_NEAR(cam->ScreenPointToRay({0, 0}).direction.Length(), 1.0f, 1e-5f);
}

TEST_F(CameraSpace, UsesTheInputScreenSize) {
  auto& input = *InputModule::Current();
  input.QueueScreenSize(400, 400);
  // The queued size takes effect in the next frame's input.
  world.Step();
  EXPECT_FLOAT_EQ(cam->Aspect(), 1.0f);
  EXPECT_THAT(cam->ScreenToWorldPoint({400, 0, 1}), Vec3Near({1, 1, 1}));
  EXPECT_THAT(cam->ScreenToWorldPoint({200, 200, 1}), Vec3Near({0, 0, 1}));
}

TEST_F(CameraSpace, FieldOfViewWriteIsClampedAndNarrowsTheView) {
  cam->SetFieldOfView(2.0f);
  // The field of view is the full vertical angle, so 2 degrees leave 1 degree above the centre,
  // about 0.175 units at depth 10.
  const float t = std::tan(1.0f * Mathf::kDeg2Rad);
  EXPECT_THAT(cam->ScreenToWorldPoint({640, 0, 10}), Vec3Near({0, 10 * t, 10}));
  cam->SetFieldOfView(500.0f);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 179.0f);
  cam->SetFieldOfView(-1.0f);
  EXPECT_GT(cam->fieldOfView, 0.0f);
}

TEST_F(CameraSpace, MainIsTheEnabledCameraOnAnActiveTaggedNode) {
  EXPECT_EQ(Camera::Main(), cam);
  cam->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), nullptr);
  cam->SetEnabled(true);
  cam->Node().SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
}

}  // namespace
