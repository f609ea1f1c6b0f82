/*
 * Pins how scene nodes behave in a hierarchy: pose arithmetic, reparenting, lookups, activity,
 * components and references. The fixture gives each test a fresh world, and the nodes are created
 * through that world's engine, so no node carries over. Most results are read straight after the
 * call; the destruction of a removed component is read after a frame step.
 */
#include <gtest/gtest.h>

#include "tests/support/near.h"
#include "tests/support/test_world.h"

namespace {

class Nodes : public testing::Test {
 protected:
  TestWorld world;
  // Bound from `world`, so it must stay declared after it: members are initialised in declaration
  // order.
  Engine& e = world.engine();
};

TEST_F(Nodes, WorldPoseComposesParentTransforms) {
  SceneNode& parent = e.CreateNode("parent");
  parent.SetLocalPosition({10, 0, 0});
  parent.SetLocalRotation(Quat::Euler(0, 90, 0));
  parent.SetLocalScale({2, 2, 2});
  SceneNode& child = e.CreateNode("child", &parent);
  child.SetLocalPosition({0, 0, 1});
  // Local (0, 0, 1) is scaled to (0, 0, 2), turned by the 90 degree yaw to (2, 0, 0), then moved
  // by 10 to x = 12.
  EXPECT_THAT(child.Position(), Vec3Near({12, 0, 0}));
  EXPECT_THAT(child.Forward(), Vec3Near(Vec3::Right()));
  EXPECT_THAT(child.LossyScale(), Vec3Near({2, 2, 2}));
  child.SetPosition({10, 4, 0});
  // The world offset (0, 4, 0) lies on the yaw axis, so only the scale changes it: 4 / 2 = 2.
  EXPECT_THAT(child.LocalPosition(), Vec3Near({0, 2, 0}));
  EXPECT_THAT(parent.InverseTransformPoint(parent.TransformPoint({1, 2, 3})), Vec3Near({1, 2, 3}));
}

TEST_F(Nodes, ReparentKeepsWorldPoseOrLocalValues) {
  SceneNode& a = e.CreateNode("a");
  a.SetLocalPosition({5, 0, 0});
  a.SetLocalRotation(Quat::Euler(0, 0, 90));
  SceneNode& n = e.CreateNode("n");
  n.SetLocalPosition({1, 1, 1});
  n.SetParent(&a);
  EXPECT_THAT(n.Position(), Vec3Near({1, 1, 1}));
  EXPECT_EQ(n.Parent(), &a);
  n.Detach();
  EXPECT_THAT(n.Position(), Vec3Near({1, 1, 1}));
  EXPECT_EQ(n.Parent(), nullptr);
  // Detaching left the local position at (1, 1, 1); keeping those values under `a` puts the node
  // at world (4, 1, 1).
  n.SetParent(&a, /*keepWorld=*/false);
  EXPECT_THAT(n.LocalPosition(), Vec3Near({1, 1, 1}));
}

TEST_F(Nodes, ChildLookupsAndRoot) {
  SceneNode& root = e.CreateNode("root");
  SceneNode& c0 = e.CreateNode("zero", &root);
  SceneNode& c1 = e.CreateNode("one", &root);
  SceneNode& g = e.CreateNode("grand", &c1);
  EXPECT_EQ(root.Child(0), &c0);
  EXPECT_EQ(root.Child(1), &c1);
  EXPECT_EQ(root.Child(2), nullptr);
  EXPECT_EQ(root.FindChild("one"), &c1);
  EXPECT_EQ(root.FindChild("grand"), nullptr) << "direct children only";
  EXPECT_EQ(&g.Root(), &root);
}

TEST_F(Nodes, ActiveInHierarchyFollowsAncestors) {
  SceneNode& a = e.CreateNode("a");
  SceneNode& b = e.CreateNode("b", &a);
  a.SetActive(false);
  EXPECT_TRUE(b.ActiveSelf());
  EXPECT_FALSE(b.ActiveInHierarchy());
  a.SetActive(true);
  EXPECT_TRUE(b.ActiveInHierarchy());
}

TEST_F(Nodes, CannotBecomeAChildOfItsOwnSubtree) {
  SceneNode& a = e.CreateNode("a");
  SceneNode& b = e.CreateNode("b", &a);
  // Both calls are refused, a node under itself and then `a` under its own child, and each logs
  // one error.
  b.SetParent(&b);
  a.SetParent(&b);
  EXPECT_EQ(a.Parent(), nullptr);
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 2);
}

struct Marker : Script {};
struct SubMarker : Marker {};

TEST_F(Nodes, ComponentsByClassOnNodeOrParent) {
  SceneNode& a = e.CreateNode("a");
  SceneNode& b = e.CreateNode("b", &a);
  auto& sub = a.AddComponent<SubMarker>();
  EXPECT_EQ(a.GetComponent<Marker>(), &sub) << "derived classes match";
  EXPECT_EQ(b.GetComponent<Marker>(), nullptr);
  EXPECT_EQ(b.GetComponentInParent<Marker>(), &sub);
  Ref<Marker> ref(&sub);
  // Lookup stops finding the component at once, but the object lives until the step, so `ref`
  // still resolves in between.
  a.RemoveComponent(sub);
  EXPECT_EQ(a.GetComponent<Marker>(), nullptr);
  EXPECT_FALSE(ref.IsEmpty()) << "destroyed at the end of the frame";
  world.Step();
  EXPECT_TRUE(ref.IsEmpty());
}

TEST_F(Nodes, UseOfAnEmptyReferenceLogsOneError) {
  Ref<SceneNode> empty;
  EXPECT_EQ(Use(empty, "Tree.target"), nullptr);
  EXPECT_EQ(world.log.Count(LogLevel::Error, "Tree.target is empty"), 1);
}

}  // namespace
