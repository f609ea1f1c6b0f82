// The view the front end draws with puts world points on the same pixels as the camera's own
// projection, keeps the world's axes unmirrored (the camera's right is the screen's right, its up
// the screen's top) and stays finite for any lens a scene may hold.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "frontend/view_projection.h"
#include "platform/ui/camera.h"
#include "tests/support/test_world.h"

namespace {

// One camera setup: where it stands, its turn about the axes in degrees, and its field of view in
// degrees. The name only labels failures through SCOPED_TRACE.
struct Pose {
  const char* name;
  Vec3 position;
  Vec3 euler;
  float fov;
};

const Pose kPoses[] = {
    {"looking along +z", {0, 0, 0}, {0, 0, 0}, 60},
    {"tilted down", {0, 14, -10}, {50, 0, 0}, 60},
    {"turned and rolled", {3, 2, 1}, {20, 135, 10}, 40},
    {"narrow", {-5, 1, 7}, {-10, 270, 0}, 15},
};

TEST(Projection, PutsWorldPointsOnTheCamerasOwnPixels) {
  TestWorld w;
  // One camera serves all poses, so the view is built anew after position, angles and lens are
  // set. The size given to it has to match the screen the camera itself projects onto.
  Camera& camera = w.engine().CreateNode("camera").AddComponent<Camera>();
  for (const Pose& pose : kPoses) {
    SCOPED_TRACE(pose.name);
    camera.Node().SetPosition(pose.position);
    camera.Node().SetEulerAngles(pose.euler);
    camera.SetFieldOfView(pose.fov);
    const CameraView view = MakeCameraView(camera, 1280, 720);
    // The points are in the camera's space, each with z above 0, so one list lies ahead of the
    // camera in every pose. Some fall off the screen: (1, 2, 8) is 14 degrees up, past the 7.5 of
    // the narrow lens, and both projections must still agree there.
    for (Vec3 local : {Vec3{0, 0, 5}, Vec3{1, 2, 8}, Vec3{-3, -1, 20}, Vec3{0.5f, -0.5f, 1}}) {
      const Vec3 world = camera.Node().TransformPoint(local);
      const Vec3 ours = ProjectToScreen(view, world);
      const Vec3 theirs = camera.WorldToScreenPoint(world);
      EXPECT_NEAR(ours.x, theirs.x, 0.05f);
      EXPECT_NEAR(ours.y, theirs.y, 0.05f);
      EXPECT_NEAR(ours.z, theirs.z, 1e-3f);
    }
  }
}

TEST(Projection, TheCamerasRightIsTheScreensRightAndItsUpTheScreensTop) {
  for (const Pose& pose : kPoses) {
    SCOPED_TRACE(pose.name);
    const Quat r = Quat::Euler(pose.euler);
    const CameraView view = MakeCameraView(pose.position, r, pose.fov, 0.3f, 1000, 1280, 720);
    const Vec3 ahead = pose.position + r * Vec3{0, 0, 10};
    const Vec3 centre = ProjectToScreen(view, ahead);
    EXPECT_NEAR(centre.x, 640.0f, 0.05f);
    EXPECT_NEAR(centre.y, 360.0f, 0.05f);
    // A step of one unit at depth 10 must move the point sideways only. The 10 pixel margin
    // settles the direction, since a mirrored axis would move it to the left of the centre.
    const Vec3 right = ProjectToScreen(view, ahead + r * Vec3::Right());
    EXPECT_GT(right.x, centre.x + 10.0f);
    EXPECT_NEAR(right.y, centre.y, 0.05f);
    const Vec3 up = ProjectToScreen(view, ahead + r * Vec3::Up());
    EXPECT_LT(up.y, centre.y - 10.0f) << "screen y grows downwards";
    EXPECT_NEAR(up.x, centre.x, 0.05f);
  }
}

TEST(Projection, AnyLensGivesAFiniteViewThatStillSeesAhead) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Lens {
    const char* name;
    float fov, nearClip, farClip;
  };
  // The values go in as fov, near, far. Each case spoils one of them or their order, except the
  // one where all three are NaN.
  for (const Lens& l : {Lens{"zero near", 60, 0, 100}, Lens{"negative near", 60, -1, 100},
                        Lens{"far before near", 60, 5, 1}, Lens{"not a number", nan, nan, nan},
                        Lens{"infinite far", 60, 0.3f, inf}, Lens{"zero angle", 0, 0.3f, 100},
                        Lens{"wider than a half turn", 400, 0.3f, 100}}) {
    SCOPED_TRACE(l.name);
    const CameraView view =
        MakeCameraView({}, Quat::Identity(), l.fov, l.nearClip, l.farClip, 1280, 720);
    for (float m : view.viewProjection.m) EXPECT_TRUE(std::isfinite(m));
    // These read the clips the view really uses, not the ones asked for. A NaN fails both checks,
    // since it compares false with everything.
    EXPECT_GT(view.nearClip, 0.0f);
    EXPECT_GT(view.farClip, view.nearClip);
    // The point is measured from the view's own near plane because the lens may ask for zero, -1
    // or NaN. With near 0.3 it lies 0.61 ahead.
    const Vec3 p = ProjectToScreen(view, {0, 0, 2 * view.nearClip + 0.01f});
    EXPECT_NEAR(p.x, 640.0f, 0.05f);
    EXPECT_NEAR(p.y, 360.0f, 0.05f);
  }
}

}  // namespace
