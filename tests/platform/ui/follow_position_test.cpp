// The camera anchor: right after the physics phase its node takes the target's world position,
// never its rotation, so every per-frame hook of that frame reads where the physics step left the
// target.

#include "platform/ui/follow_position.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/ui_classes.h"
#include "tests/support/near.h"
#include "tests/support/test_world.h"

namespace {

// Turns and moves its node in every physics step, as the character's movement does.
struct StepMover : Script {
  void OnPhysicsStep() override {
    // The position changes along with the rotation, so an anchor that also copied the rotation
    // would be caught by the test's rotation check.
    Node().SetPosition(Node().Position() + Vec3{0.1f, 0, -0.05f});
    Node().SetRotation(Quat::Euler(0, 15, 0) * Node().Rotation());
  }
};

// What the per-frame hooks read of the anchor and of its target.
struct FrameReader : Script {
  Ref<SceneNode> anchor;
  Ref<SceneNode> target;
  std::vector<Vec3> anchorSeen;
  std::vector<Vec3> targetSeen;
  void OnFrame() override {
    anchorSeen.push_back(anchor->Position());
    targetSeen.push_back(target->Position());
  }
};

struct MovedTarget {
  const char* name;
  std::function<void(SceneNode&)> move;  // makes the physics phase move the target
};
// GoogleTest finds this by argument type and prints the case's name instead of the raw bytes of
// the struct.
void PrintTo(const MovedTarget& c, std::ostream* os) {
  *os << c.name;
}

class FollowPositionMoves : public testing::TestWithParam<MovedTarget> {};

TEST_P(FollowPositionMoves, PerFrameHooksSeeTheAnchorWhereThePhysicsLeftTheTarget) {
  TestWorld world;
  Engine& engine = world.engine();
  SceneNode& target = engine.CreateNode("Target");
  target.SetPosition({2, 5, -3});
  target.SetRotation(Quat::Euler(10, 40, 0));
  // The mover goes on the target before the anchor and the reader exist, so both cases run with
  // the same order of nodes.
  GetParam().move(target);
  SceneNode& anchor = engine.CreateNode("Anchor");
  // Differs from the target's starting rotation of (10, 40, 0), so a copied rotation cannot pass
  // for the anchor's own.
  const Quat anchorRotation = Quat::Euler(0, 30, 0);
  anchor.SetRotation(anchorRotation);
  anchor.AddComponent<FollowPosition>().target = &target;
  FrameReader& reader = engine.CreateNode("Reader").AddComponent<FrameReader>();
  reader.anchor = &anchor;
  reader.target = &target;

  world.Steps(12);  // ten physics steps at 1/60 s
  // Ten physics steps over twelve frames leave at least two frames without one; the hooks run in
  // those too, and the anchor must still match.
  ASSERT_EQ(reader.anchorSeen.size(), 12u);
  for (std::size_t i = 0; i < 12; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i + 1));
    // Exact equality is meant: the anchor has no parent, so its world position needs no conversion
    // that could round.
    EXPECT_EQ(reader.anchorSeen[i], reader.targetSeen[i]);
  }
  // Without this check a target that stood still would let the loop above pass for an anchor that
  // is never updated.
  EXPECT_NE(reader.targetSeen.back(), reader.targetSeen.front());  // the target did move
  EXPECT_EQ(anchor.Rotation(), anchorRotation);
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, FollowPositionMoves,
                         testing::Values(MovedTarget{"ADynamicBodyFalling",
                                                     [](SceneNode& n) {
                                                       // A body with a collider is moved by the physics
                                                       // simulation itself, while the other case moves its
                                                       // node from a script's step hook.
                                                       n.AddComponent<SphereCollider>();
                                                       n.AddComponent<Rigidbody>();
                                                     }},
                                         MovedTarget{
                                             "AStepHookMovingAndTurningIt",
                                             [](SceneNode& n) { n.AddComponent<StepMover>(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FollowPosition, TakesTheWorldPositionUnderATurnedScaledParent) {
  TestWorld world;
  Engine& engine = world.engine();
  SceneNode& target = engine.CreateNode("Target");
  target.SetPosition({4, 1, 7});
  SceneNode& rig = engine.CreateNode("Rig");
  // To stand at (4, 1, 7) the anchor needs the local position (-3.5, -0.5, 2.5): the offset from
  // the rig is (5, -1, 7), turned back by 90 degrees it is (-7, -1, 5), and the scale halves it.
  // Writing the target's position as a local one would miss.
  rig.SetPosition({-1, 2, 0});
  rig.SetRotation(Quat::Euler(0, 90, 0));
  rig.SetLocalScale({2, 2, 2});
  SceneNode& anchor = engine.CreateNode("Anchor", &rig);
  anchor.AddComponent<FollowPosition>().target = &target;
  world.Step();
  EXPECT_THAT(anchor.Position(), Vec3Near({4, 1, 7}));
  // The anchor keeps turning with its rig. Had it taken the target's world rotation, its local one
  // would have to undo the rig's 90 degrees.
  EXPECT_EQ(anchor.LocalRotation(), Quat::Identity());
}

TEST(FollowPosition, StopsWhileDisabledAndNamesItsEmptyTarget) {
  TestWorld world;
  Engine& engine = world.engine();
  SceneNode& target = engine.CreateNode("Target");
  SceneNode& anchor = engine.CreateNode("Anchor");
  FollowPosition& follow = anchor.AddComponent<FollowPosition>();
  follow.target = &target;
  follow.SetEnabled(false);
  target.SetPosition({1, 2, 3});
  world.Step();
  // The target moved while the component was disabled, so the anchor is still at its starting
  // point.
  EXPECT_EQ(anchor.Position(), Vec3::Zero());

  follow.SetEnabled(true);
  world.Step();
  EXPECT_EQ(anchor.Position(), (Vec3{1, 2, 3}));

  engine.Destroy(target);
  world.Step();  // removed at the end of this frame
  // Cleared only once the target is gone, so the counts below cover exactly the two frames that
  // follow.
  world.log.Clear();
  world.Steps(2);
  // The error comes once per frame while the target is empty, not just the first time. The total
  // on the next line shows that nothing else was reported.
  EXPECT_EQ(world.log.Count(LogLevel::Error, "FollowPosition.target is empty"), 2);
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 2);
  // With no target the anchor stays at the last position it took; it does not fall back to the
  // origin.
  EXPECT_EQ(anchor.Position(), (Vec3{1, 2, 3}));
}

TEST(FollowPosition, SceneFilesNameItWithItsTarget) {
  // The scene names the component by its class, so the class must be registered before the text is
  // read.
  RegisterUiClasses();
  TestWorld world;
  SceneBuilder builder(world.engine());
  std::string error;
  ASSERT_TRUE(ReadSceneText(builder, R"({ "nodes": [
      { "id": "player", "name": "Player", "position": [14, 0, 0] },
      { "name": "CameraAnchor",
        "components": [ { "class": "FollowPosition", "fields": { "target": "player" } } ] } ] })",
                            "test", error))
      << error;
  builder.Commit();
  world.Step();
  // The target is given by the node's id, "player", not by its name. Reaching (14, 0, 0) after one
  // step shows that the reference was resolved.
  EXPECT_EQ(world.engine().FindNode("CameraAnchor")->Position(), (Vec3{14, 0, 0}));
}

}  // namespace
