/*
 * Checks which nodes get a new pose version, and which components hear of it, when a transform is
 * written, a node changes its parent or a built subtree joins the engine. The fixture makes a
 * small tree with a listener on each node, and ExpectChanged compares versions and call counts
 * from before and after a write with a list of expected calls. Versions are only tested for having
 * changed, while calls are counted exactly. The last test applies the same before-and-after
 * comparison to the engine's hierarchy version, which follows structure instead of poses.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/scene/scene_builder.h"
#include "tests/support/test_world.h"

namespace {

// Counts the pose changes of its node.
struct PoseListener : Component {
  int calls = 0;
  // This request is what makes the node's pose changes arrive. Deaf overrides OnPoseChanged too,
  // but without the request its count stays at 0.
  void OnAttached() override { WantPoseChanges(); }
  void OnPoseChanged() override { ++calls; }
};

// A component that never asked for pose changes.
struct Deaf : Component {
  int calls = 0;
  void OnPoseChanged() override { ++calls; }
};

// root -> mid -> leaf, plus a sibling of mid; each with a listener.
class PoseChanges : public testing::Test {
 protected:
  PoseChanges() {
    // These writes come before the listeners are attached, so they are not counted. A later test
    // relies on that when it expects exactly 1 call after its first write.
    root.SetPosition({1, 2, 3});
    mid.SetLocalPosition({0, 1, 0});
    leaf.SetLocalPosition({0, 0, 1});
    // The order root, mid, leaf, sibling must match the one in Versions(), because ExpectChanged
    // uses one index for versions, calls and expectations.
    for (SceneNode* n : {&root, &mid, &leaf, &sibling})
      listeners.push_back(&n->AddComponent<PoseListener>());
  }

  // Pose versions of root, mid, leaf, sibling.
  std::vector<std::uint64_t> Versions() const {
    return {root.PoseVersion(), mid.PoseVersion(), leaf.PoseVersion(), sibling.PoseVersion()};
  }
  std::vector<int> Calls() const {
    std::vector<int> out;
    for (auto* l : listeners) out.push_back(l->calls);
    return out;
  }
  // Which of root, mid, leaf, sibling got a new version, and how many calls each heard.
  void ExpectChanged(const std::function<void()>& write, std::vector<int> expected) {
    const auto before = Versions();
    const auto callsBefore = Calls();
    write();
    const auto after = Versions();
    const auto callsAfter = Calls();
    // The loop runs over the expected list, so a list shorter than four entries would leave the
    // last nodes unchecked.
    for (std::size_t i = 0; i < expected.size(); ++i) {
      // A single number states both expectations: 0 means the same version and no call, 1 means a
      // new version and exactly one call.
      EXPECT_EQ(after[i] != before[i], expected[i] > 0) << "node " << i;
      EXPECT_EQ(callsAfter[i] - callsBefore[i], expected[i]) << "node " << i;
    }
  }

  // Members are initialized in this order, so it must stay: the engine comes from the world, and
  // each parent must exist before the child that is created under it.
  TestWorld world;
  Engine& e = world.engine();
  SceneNode& root = e.CreateNode("root");
  SceneNode& mid = e.CreateNode("mid", &root);
  SceneNode& leaf = e.CreateNode("leaf", &mid);
  SceneNode& sibling = e.CreateNode("sibling", &root);
  std::vector<PoseListener*> listeners;
};

TEST_F(PoseChanges, EveryPoseWriteReachesTheNodeAndItsSubtreeOnly) {
  struct Case {
    const char* name;
    std::function<void(SceneNode&)> write;
  };
  // The writes run one after another on the same tree, so each starts from the poses the previous
  // one left. That does no harm, since a write counts even when it changes no value.
  const std::vector<Case> writes = {
      {"SetLocalPosition",
       [](SceneNode& n) {
         n.SetLocalPosition({4, 0, 0});
       }},
      {"SetLocalRotation", [](SceneNode& n) { n.SetLocalRotation(Quat::Euler(0, 30, 0)); }},
      {"SetLocalScale",
       [](SceneNode& n) {
         n.SetLocalScale({2, 2, 2});
       }},
      {"SetLocalEulerAngles",
       [](SceneNode& n) {
         n.SetLocalEulerAngles({10, 0, 0});
       }},
      {"SetPosition",
       [](SceneNode& n) {
         n.SetPosition({0, 5, 0});
       }},
      {"SetPositionUnfiltered",
       [](SceneNode& n) {
         n.SetPositionUnfiltered({0, 6, 0});
       }},
      {"SetRotation", [](SceneNode& n) { n.SetRotation(Quat::Euler(0, 0, 45)); }},
      {"SetEulerAngles",
       [](SceneNode& n) {
         n.SetEulerAngles({0, 90, 0});
       }},
      // The value it already has: still a write.
      {"same position", [](SceneNode& n) { n.SetPosition(n.Position()); }},
      {"same local scale", [](SceneNode& n) { n.SetLocalScale(n.LocalScale()); }},
  };
  for (const Case& c : writes) {
    SCOPED_TRACE(c.name);
    // A write to leaf touches leaf alone, one to mid also reaches leaf, and one to root reaches
    // all four nodes. No listener may hear the same write twice.
    ExpectChanged([&] { c.write(leaf); }, {0, 0, 1, 0});
    ExpectChanged([&] { c.write(mid); }, {0, 1, 1, 0});
    ExpectChanged([&] { c.write(root); }, {1, 1, 1, 1});
  }
}

TEST_F(PoseChanges, ReparentChangesTheMovedSubtree) {
  // mid takes leaf along. The old parent root and the new parent sibling keep their poses, so they
  // hear nothing.
  ExpectChanged([&] { mid.SetParent(&sibling); }, {0, 1, 1, 0});
  ExpectChanged([&] { mid.SetParent(&root, false); }, {0, 1, 1, 0});
  ExpectChanged([&] { leaf.Detach(); }, {0, 0, 1, 0});
  // Already there, and a refused move into its own subtree: nothing changes.
  ExpectChanged([&] { mid.SetParent(&root); }, {0, 0, 0, 0});
  // mid is a child of root at this point, so the move would close a loop. It is refused with one
  // logged error, and the tree stays as it was.
  ExpectChanged([&] { root.SetParent(&mid); }, {0, 0, 0, 0});
  EXPECT_EQ(world.log.CountContaining(LogLevel::Error, "cannot become a child of its own subtree"),
            1);
}

TEST_F(PoseChanges, ReadsAndOtherWritesChangeNothing) {
  ExpectChanged(
      [&] {
        (void)leaf.Position();
        (void)leaf.Rotation();
        (void)leaf.LossyScale();
        (void)leaf.TransformPoint({1, 0, 0});
        root.SetName("renamed");
        root.SetTag("Player");
        root.SetLayer(3);
        root.SetActive(false);
        root.SetActive(true);
        root.AddComponent<Deaf>();
      },
      {0, 0, 0, 0});
}

TEST_F(PoseChanges, OnlyComponentsThatAskedAndAreNotRemovedHear) {
  Deaf& deaf = leaf.AddComponent<Deaf>();
  leaf.SetPosition({9, 9, 9});
  EXPECT_EQ(deaf.calls, 0);
  // Index 2 is the listener of leaf, following the order in the fixture's constructor.
  EXPECT_EQ(listeners[2]->calls, 1);
  leaf.RemoveComponent(*listeners[2]);
  const std::uint64_t v = leaf.PoseVersion();
  leaf.SetPosition({8, 8, 8});
  EXPECT_EQ(listeners[2]->calls, 1);
  EXPECT_NE(leaf.PoseVersion(), v);  // the version still moves for pollers
}

TEST_F(PoseChanges, JoiningTheSceneIsAPoseChange) {
  SceneBuilder b(e);
  SceneNode& built = b.AddNode("built");
  SceneNode& child = b.AddNode("child", &built);
  auto& listener = child.AddComponent<PoseListener>();
  built.SetLocalPosition({1, 0, 0});
  // Taken after the subtree is built and placed, so that the difference below holds only what
  // Commit causes.
  const int callsBefore = listener.calls;
  const std::uint64_t v = child.PoseVersion();
  b.Commit(&leaf);
  EXPECT_NE(child.PoseVersion(), v);
  EXPECT_EQ(listener.calls, callsBefore + 1);
  // leaf stands at x = 1, inherited from root, and built adds 1 to it, while child has no offset
  // of its own: 1 + 1 = 2.
  EXPECT_FLOAT_EQ(child.Position().x, 2.0f);
}

TEST_F(PoseChanges, HierarchyVersionMovesWithStructureNotWithPoses) {
  struct Case {
    const char* name;
    std::function<void()> change;
    bool moves;
  };
  PoseListener* extra = nullptr;
  // The cases depend on their order. "remove component" needs the pointer stored by "attach
  // component", "same active flag" needs mid to be inactive already, and the first Step sweeps out
  // the destroyed sibling so that the second finds nothing to do. leaf has moved under sibling by
  // then, so cases that use leaf belong before the removal.
  const std::vector<Case> cases = {
      {"pose write",
       [&] {
         leaf.SetPosition({3, 3, 3});
       },
       false},
      {"rename", [&] { leaf.SetName("x"); }, false},
      {"create node", [&] { e.CreateNode("new"); }, true},
      {"attach component", [&] { extra = &leaf.AddComponent<PoseListener>(); }, true},
      {"remove component", [&] { leaf.RemoveComponent(*extra); }, true},
      {"deactivate", [&] { mid.SetActive(false); }, true},
      {"same active flag", [&] { mid.SetActive(false); }, false},
      {"activate", [&] { mid.SetActive(true); }, true},
      {"reparent", [&] { leaf.SetParent(&sibling); }, true},
      {"mark for removal", [&] { e.Destroy(sibling); }, true},
      {"removal sweep", [&] { world.Step(); }, true},
      {"quiet frame", [&] { world.Step(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint64_t before = e.HierarchyVersion();
    c.change();
    EXPECT_EQ(e.HierarchyVersion() != before, c.moves);
  }
}

}  // namespace
