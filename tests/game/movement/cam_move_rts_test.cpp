// The drag camera, driven by the pointer as a player drags: the ground point grabbed when the
// finger goes down stays under the finger, only the "Ground" layer within 25 units grabs, a
// press that misses keeps the previous grab point, and the camera stays in the rectangle centred
// on the world origin.

#include "game/movement/cam_move_rts.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "game/game_classes.h"
#include "platform/input/input_module.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_classes.h"
#include "platform/scene/layers.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "tests/support/near.h"
#include "tests/support/test_world.h"

namespace {

ModuleSettings SquareScreen() {
  return {.input = InputSettings{.screenWidth = 800, .screenHeight = 800}};
}

// A camera looking straight down from `height` (field of view 90 on an 800 x 800 screen) over a
// ground slab of the "Ground" layer, with a slab of the default layer halfway down that the drag
// must look through. `fields` are the drag camera's.
class DragRig {
 public:
  explicit DragRig(float height, const std::string& fields = R"("LimitCam": [200, 200])")
      : world({}, SquareScreen()) {
    RegisterGameClasses();
    RegisterPhysicsClasses();
    const std::string h = std::to_string(height);
    const std::string text = R"({ "nodes": [
        { "name": "Ground", "layer": "Ground", "position": [0, -0.5, 0], "components": [
          { "class": "BoxCollider", "fields": { "size": [200, 1, 200] } } ] },
        { "name": "Canopy", "position": [0, )" +
                             std::to_string(height / 2) +
                             R"(, 0], "components": [
          { "class": "BoxCollider", "fields": { "size": [200, 0.2, 200] } } ] },
        { "name": "Camera", "position": [0, )" +
                             h + R"(, 0], "rotation": [90, 0, 0],
          "components": [ { "class": "Camera", "fields": { "fieldOfView": 90 } },
                          { "class": "CamMoveRTS", "fields": { )" +
                             fields + "} } ] } ] }";
    SceneBuilder builder(world.engine());
    std::string error;
    EXPECT_TRUE(ReadSceneText(builder, text, "drag rig", error)) << error;
    builder.Commit();
    camera = world.engine().FindNode("Camera")->GetComponent<Camera>();
    world.Step();
  }

  // The screen pixel that shows a ground point now.
  Vec2 PixelOf(Vec3 ground) const {
    const Vec3 p = camera->WorldToScreenPoint(ground);
    return {p.x, p.y};
  }
  // The finger goes down on, moves to, or leaves the pixel that shows `ground` now; one frame.
  void Down(Vec3 ground) {
    Input().QueuePointerDown(PixelOf(ground));
    world.Step();
  }
  void MoveTo(Vec3 ground) {
    Input().QueuePointerMove(PixelOf(ground));
    world.Step();
  }
  void Up() {
    Input().QueuePointerUp(Input().Pointer().position);
    world.Step();
  }
  Vec3 CameraAt() const { return camera->Node().Position(); }

  TestWorld world;
  Camera* camera = nullptr;

 private:
  static InputModule& Input() { return *InputModule::Current(); }
};

TEST(CamMoveRTS, TheGrabbedGroundPointStaysUnderTheFinger) {
  DragRig rig(10);
  rig.Down({1, 0, 1});
  EXPECT_EQ(rig.CameraAt(), (Vec3{0, 10, 0})) << "the press itself moves nothing";
  const Vec2 finger = rig.PixelOf({4, 0, -1});
  rig.MoveTo({4, 0, -1});
  EXPECT_THAT(rig.CameraAt(), Vec3Near({-3, 10, 2}));
  const Vec3 grabbedOnScreen = rig.camera->WorldToScreenPoint({1, 0, 1});
  EXPECT_NEAR(grabbedOnScreen.x, finger.x, 0.01f);
  EXPECT_NEAR(grabbedOnScreen.y, finger.y, 0.01f);

  rig.world.Steps(3);  // the finger holds still: so does the camera
  EXPECT_THAT(rig.CameraAt(), Vec3Near({-3, 10, 2}));
  rig.Up();
  rig.MoveTo({0, 0, 5});  // hovering after the release moves nothing
  EXPECT_THAT(rig.CameraAt(), Vec3Near({-3, 10, 2}));
}

TEST(CamMoveRTS, ADragOffALedgeKeepsTheCameraHeight) {
  DragRig rig(10);
  SceneNode& ledge = rig.world.engine().CreateNode("Ledge");
  ledge.SetLayer(Layers::NameToLayer("Ground"));
  ledge.SetPosition({0, 1, 0});
  ledge.AddComponent<BoxCollider>().SetSize({4, 2, 4});  // its top at height 2
  rig.Down({0, 2, 0});
  rig.MoveTo({6, 0, 0});
  EXPECT_THAT(rig.CameraAt(), Vec3Near({-6, 10, 0}));
}

// From 20 units up, a ray reaches the ground within 25 units up to 15 units from the point
// below the camera: a finger dragged past that grabs nothing and moves nothing.
struct ReachCase {
  const char* name;
  float groundZ;  // where the finger is dragged to, from a grab at the point below the camera
  float cameraZ;  // where the camera goes
};
void PrintTo(const ReachCase& c, std::ostream* os) {
  *os << c.name;
}

class DragReach : public testing::TestWithParam<ReachCase> {};

TEST_P(DragReach, OnlyGroundWithin25UnitsGrabs) {
  DragRig rig(20);
  rig.Down({0, 0, 0});
  rig.MoveTo({0, 0, GetParam().groundZ});
  EXPECT_THAT(rig.CameraAt(), Vec3Near({0, 20, GetParam().cameraZ}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DragReach,
                         testing::Values(ReachCase{"RayOf24Point4Units", 14, -14},
                                         ReachCase{"RayOf25Point6Units", 16, 0},
                                         ReachCase{"RayOf25Point6UnitsBehind", -16, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CamMoveRTS, APressThatMissesKeepsThePreviousGrabPoint) {
  DragRig rig(20);
  // The first press ever misses (beyond reach): the grab point is still (0, 0, 0), so the
  // camera jumps by the whole way to the ground point the finger then reaches.
  rig.Down({0, 0, 18});
  EXPECT_EQ(rig.CameraAt(), (Vec3{0, 20, 0}));
  rig.MoveTo({0, 0, 5});
  EXPECT_THAT(rig.CameraAt(), Vec3Near({0, 20, -5}));
  rig.Up();

  // A press that grabs (3, 0, -4), released at once; then a press that misses.
  rig.Down({3, 0, -4});
  rig.Up();
  rig.Down({0, 0, 14});  // 19 units from the point below the camera
  EXPECT_THAT(rig.CameraAt(), Vec3Near({0, 20, -5}));
  rig.MoveTo({1, 0, -2});
  EXPECT_THAT(rig.CameraAt(), Vec3Near({2, 20, -7}));
}

// LimitCam (10, 6): the camera's x stays in [-5, 5] and z in [-3, 3], around the world origin
// whatever `origin` says; its height stays.
struct ClampCase {
  const char* name;
  Vec3 dragTo;  // from a grab at the point below the camera
  Vec3 cameraAt;
};
void PrintTo(const ClampCase& c, std::ostream* os) {
  *os << c.name;
}

class DragClamp : public testing::TestWithParam<ClampCase> {};

TEST_P(DragClamp, KeepsTheCameraInTheRectangleAroundTheOrigin) {
  DragRig rig(10, R"("LimitCam": [10, 6], "origin": [50, 0, 50])");
  rig.Down({0, 0, 0});
  rig.MoveTo(GetParam().dragTo);
  EXPECT_THAT(rig.CameraAt(), Vec3Near(GetParam().cameraAt));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DragClamp,
    testing::Values(ClampCase{"Inside", {-2, 0, 1}, {2, 10, -1}},
                    ClampCase{"PastTheLeftAndFarEdges", {8, 0, -7}, {-5, 10, 3}},
                    ClampCase{"PastTheRightAndNearEdges", {-9, 0, 4}, {5, 10, -3}},
                    ClampCase{"OnTheEdge", {5, 0, 0}, {-5, 10, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
