// What the frame's draw list keeps of the scene's lights: only those whose range reaches a drawn
// primitive, since every light kept is shaded at every pixel of the world.

#include "frontend/draw_list.h"

#include <gtest/gtest.h>

#include "platform/scene/engine.h"
#include "platform/ui/light.h"
#include "platform/ui/mesh_renderer.h"
#include "tests/support/test_world.h"

namespace {

TEST(DrawListLights, OnlyLightsThatReachADrawnPrimitiveAreKept) {
  struct Case {
    const char* name;
    Vec3 at;
    float range;
    float intensity;
    bool kept;
  };
  // The ground is a plane 20 x 20 at the origin, scaled by 2 along x and turned a quarter round
  // y: it spans x -10..10 and z -20..20.
  const Case cases[] = {
      {"just above the ground", {0, 1, 0}, 4, 1, true},
      {"high above the wide ground, as far as its corners", {0, 20, 0}, 10, 1, false},
      {"beyond the turned ground's end, reaching it", {0, 1, 23}, 4, 1, true},
      {"beside the turned ground, out of range", {13, 1, 0}, 2.5f, 1, false},
      {"above the ground with no range", {0, 1, 0}, 0, 1, false},
      {"above the ground with no intensity", {0, 1, 0}, 4, 0, false},
      {"near the see-through box only", {0, 1, -40}, 2, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld w;
    SceneNode& ground = w.engine().CreateNode("Ground");
    MeshRenderer& plane = ground.AddComponent<MeshRenderer>();
    plane.mesh = PrimitiveMesh::Plane;
    plane.size = {20, 0, 20};
    ground.SetLocalScale({2, 1, 1});
    ground.SetRotation(Quat::Euler(0, 90, 0));
    SceneNode& glass = w.engine().CreateNode("Glass");
    glass.SetPosition({0, 0, -40});
    MeshRenderer& box = glass.AddComponent<MeshRenderer>();
    box.mesh = PrimitiveMesh::Box;
    box.Material().color = {1, 1, 1, 0.5f};
    SceneNode& lamp = w.engine().CreateNode("Lamp");
    lamp.SetPosition(c.at);
    Light& light = lamp.AddComponent<Light>();
    light.range = c.range;
    light.intensity = c.intensity;

    DrawList list;
    CollectDrawList(w.engine(), CameraView{}, 0.0, list);
    ASSERT_EQ(list.transparent.size(), 1u);
    EXPECT_EQ(list.lights.size(), c.kept ? 1u : 0u);
  }
}

TEST(DrawListLights, ALightNearAHiddenPrimitiveOnlyIsLeftOut) {
  TestWorld w;
  SceneNode& crate = w.engine().CreateNode("Crate");
  crate.AddComponent<MeshRenderer>().mesh = PrimitiveMesh::Box;
  SceneNode& lamp = w.engine().CreateNode("Lamp");
  lamp.SetPosition({0, 2, 0});
  lamp.AddComponent<Light>().range = 3;
  DrawList list;
  CollectDrawList(w.engine(), CameraView{}, 0.0, list);
  EXPECT_EQ(list.lights.size(), 1u);
  crate.SetActive(false);
  CollectDrawList(w.engine(), CameraView{}, 0.0, list);
  EXPECT_TRUE(list.lights.empty());
}

}  // namespace
