// Picking the node a ray points at: the nearest drawn primitive's box, turned with its node;
// inactive nodes, disabled renderers, renderers without a mesh and the UI are left out.

#include "frontend/ray_pick.h"

#include <gtest/gtest.h>

#include "platform/scene/engine.h"
#include "platform/ui/mesh_renderer.h"
#include "tests/support/test_world.h"

namespace {

TEST(RayBox, MeetsTheBoxWhereTheRayEntersIt) {
  struct Case {
    const char* name;
    Ray ray;
    Quat rotation;
    // Empty when the ray must miss.
    std::optional<float> distance;
  };
  // A unit box turned 45 degrees reaches 0.5 * sqrt(2) = 0.707 along x instead of 0.5, so the ray
  // at x 0.6 now hits. It enters at z -(0.707 - 0.6) = -0.107, which is 4.893 from the start at z
  // -5.
  const Quat turned = Quat::Euler(0, 45, 0);
  const Case cases[] = {
      {"head on", {{0, 0, -5}, {0, 0, 1}}, Quat::Identity(), 4.5f},
      {"past the side", {{0.6f, 0, -5}, {0, 0, 1}}, Quat::Identity(), std::nullopt},
      {"past the side of the box turned onto its corner",
       {{0.6f, 0, -5}, {0, 0, 1}},
       turned,
       5.0f - 0.5f * std::sqrt(2.0f) + 0.6f},
      {"behind the origin", {{0, 0, 5}, {0, 0, 1}}, Quat::Identity(), std::nullopt},
      {"from inside", {{0, 0.2f, 0}, {1, 0, 0}}, Quat::Identity(), 0.0f},
      {"along a face, outside", {{0, 0.7f, -5}, {0, 0, 1}}, Quat::Identity(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto d = RayBoxDistance(c.ray, {}, c.rotation, {1, 1, 1});
    // Both must hit or both must miss. Being an ASSERT, it also guards the read of c.distance
    // below, where only d is tested.
    ASSERT_EQ(d.has_value(), c.distance.has_value());
    if (d) {
      EXPECT_NEAR(*d, *c.distance, 1e-4f);
    }
  }
}

TEST(RayPick, PicksTheNearestDrawnNodeOnly) {
  TestWorld w;
  auto box = [&](const char* name, float z) -> SceneNode& {
    SceneNode& n = w.engine().CreateNode(name);
    n.SetPosition({0, 0, z});
    n.AddComponent<MeshRenderer>().mesh = PrimitiveMesh::Box;
    return n;
  };
  // The four nodes to be skipped stand at z 1 to 4, in front of "near" at 6. Each breaks just one
  // rule, so if that rule were not applied, its node would be the nearest hit and the pick would
  // be wrong.
  SceneNode& inactive = box("inactive", 1);
  inactive.SetActive(false);
  SceneNode& disabled = box("disabled", 2);
  disabled.GetComponent<MeshRenderer>()->SetEnabled(false);
  SceneNode& ui = box("ui", 3);
  ui.SetLayer(w.engine().LayerNames().NameToLayer("UI"));
  SceneNode& meshless = box("meshless", 4);
  meshless.GetComponent<MeshRenderer>()->mesh = PrimitiveMesh::None;
  SceneNode& near = box("near", 6);
  box("far", 9);
  const Ray ray{{0, 0, -5}, {0, 0, 1}};
  EXPECT_EQ(PickNode(w.engine(), ray), &near);
  // With the nearest node switched off, the same ray must go on to the one behind it.
  near.SetActive(false);
  EXPECT_EQ(PickNode(w.engine(), ray)->Name(), "far");
  EXPECT_EQ(PickNode(w.engine(), {{0, 5, -5}, {0, 0, 1}}), nullptr);
}

TEST(RayPick, AScaledNodeIsPickedByItsScaledShape) {
  TestWorld w;
  SceneNode& n = w.engine().CreateNode("wide");
  MeshRenderer& r = n.AddComponent<MeshRenderer>();
  r.mesh = PrimitiveMesh::Plane;
  r.size = {2, 1, 2};
  n.SetLocalScale({3, 1, 3});
  // Size 2 times scale 3 makes the plane 6 wide, so it reaches 3 from the centre: 2.5 hits and 3.5
  // misses. Were the scale left out, it would reach only 1 and the first ray would miss too.
  EXPECT_EQ(PickNode(w.engine(), {{2.5f, 5, 2.5f}, {0, -1, 0}}), &n);
  EXPECT_EQ(PickNode(w.engine(), {{3.5f, 5, 0}, {0, -1, 0}}), nullptr);
}

}  // namespace
