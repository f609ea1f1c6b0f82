#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/scene/layers.h"
#include "tests/platform/physics/physics_fixture.h"
#include "tests/support/near.h"

namespace {

class Bodies : public PhysicsTest {
 protected:
  // A ground slab whose top is at y = 0.
  SceneNode& Ground() {
    SceneNode& g = Node("Ground", {0, -0.5f, 0});
    g.SetLayer(Layers::NameToLayer("Ground"));
    Box(g, {40, 1, 40});
    return g;
  }
};

TEST_F(Bodies, ADynamicBodyFallsOntoTheGroundAndComesToRest) {
  Ground();
  SceneNode& ball = Node("Ball", {0, 5, 0});
  Sphere(ball, 0.5f);
  Rigidbody& body = Body(ball, false);
  Steps(10);
  EXPECT_LT(ball.Position().y, 5.0f);
  EXPECT_LT(body.Velocity().y, -1.0f);
  Steps(200);  // four seconds
  EXPECT_NEAR(ball.Position().y, 0.5f, 0.05f);
  EXPECT_NEAR(ball.Position().x, 0.0f, 1e-3f);
  EXPECT_NEAR(body.Velocity().Length(), 0.0f, 0.05f);
}

TEST_F(Bodies, FreeFallFollowsGravityStepByStep) {
  SceneNode& ball = Node("Ball", {0, 100, 0});
  Sphere(ball, 0.5f);
  Rigidbody& body = Body(ball, false);
  Steps(25);  // half a second
  EXPECT_NEAR(body.Velocity().y, -9.81f * 0.5f, 1e-3f);
  // Semi-implicit steps: v is updated first, then the position.
  EXPECT_NEAR(ball.Position().y, 100.0f - 9.81f * 0.02f * 0.02f * (25 * 26 / 2), 1e-3f);
}

TEST_F(Bodies, ABodyWithoutSolidCollidersFallsTheSameWay) {
  SceneNode& piece = Node("Piece", {0, 100, 0});
  Sphere(piece, 0.5f, /*trigger=*/true);
  Rigidbody& body = Body(piece, false);
  Steps(25);
  EXPECT_NEAR(body.Velocity().y, -9.81f * 0.5f, 1e-3f);
  EXPECT_NEAR(piece.Position().y, 100.0f - 9.81f * 0.02f * 0.02f * (25 * 26 / 2), 1e-3f);
}

TEST_F(Bodies, AWorldPoseWriteTeleportsAndClearsTheVelocity) {
  for (bool solid : {true, false}) {
    SCOPED_TRACE(solid ? "solid" : "trigger only");
    SceneNode& ball = Node("Ball", {0, 100, 0});
    Sphere(ball, 0.5f, !solid);
    Rigidbody& body = Body(ball, false);
    Steps(20);
    ASSERT_LT(body.Velocity().y, -3.0f);
    ball.SetPosition({5, 50, 0});
    Step();
    EXPECT_NEAR(body.Velocity().y, -9.81f * 0.02f, 1e-4f);
    EXPECT_NEAR(ball.Position().y, 50.0f - 9.81f * 0.02f * 0.02f, 1e-4f);
    EXPECT_NEAR(ball.Position().x, 5.0f, 1e-5f);
    world.engine().Destroy(ball);
    Step();
  }
}

// Every world-pose write to the body's node teleports it, even of the value it has, through an
// ancestor or a reparent: the velocity starts again from zero. A write below the body does not.
TEST_F(Bodies, EveryWorldPoseWriteTeleportsEvenOfTheSameValue) {
  struct Case {
    const char* name;
    std::function<void(SceneNode& holder, SceneNode& ball, SceneNode& below)> write;
    bool teleports;
  };
  const std::vector<Case> cases = {
      {"no write", [](SceneNode&, SceneNode&, SceneNode&) {}, false},
      {"same position", [](SceneNode&, SceneNode& b, SceneNode&) { b.SetPosition(b.Position()); },
       true},
      {"same local position",
       [](SceneNode&, SceneNode& b, SceneNode&) { b.SetLocalPosition(b.LocalPosition()); }, true},
      {"same rotation", [](SceneNode&, SceneNode& b, SceneNode&) { b.SetRotation(b.Rotation()); },
       true},
      {"same scale", [](SceneNode&, SceneNode& b, SceneNode&) { b.SetLocalScale(b.LocalScale()); },
       true},
      {"ancestor write", [](SceneNode& h, SceneNode&, SceneNode&) { h.SetPosition(h.Position()); },
       true},
      {"reparent", [](SceneNode&, SceneNode& b, SceneNode&) { b.Detach(); }, true},
      {"write below the body",
       [](SceneNode&, SceneNode&, SceneNode& c) { c.SetLocalPosition(c.LocalPosition()); }, false},
  };
  for (bool solid : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (solid ? ", solid" : ", trigger only"));
      SceneNode& holder = Node("Holder", {0, 0, 0});
      SceneNode& ball = Node("Ball", {0, 100, 0}, &holder);
      Sphere(ball, 0.5f, !solid);
      SceneNode& below = Node("Below", {0, 100, 0.2f}, &ball);
      Sphere(below, 0.1f, true);
      Rigidbody& body = Body(ball, false);
      Steps(10);
      const float v = body.Velocity().y;
      ASSERT_NEAR(v, -9.81f * 0.2f, 1e-3f);
      c.write(holder, ball, below);
      Step();
      EXPECT_NEAR(body.Velocity().y, (c.teleports ? 0.0f : v) - 9.81f * 0.02f, 1e-4f);
      world.engine().Destroy(holder);
      world.engine().Destroy(ball);
      Step();
    }
  }
}

TEST_F(Bodies, AKinematicBodyFollowsItsNodeAndCarriesNoGravity) {
  Ground();
  SceneNode& platform = Node("Platform", {0, 3, 0});
  Box(platform, {2, 0.2f, 2});
  Rigidbody& body = Body(platform, true);
  Steps(20);
  EXPECT_EQ(platform.Position(), (Vec3{0, 3, 0}));
  EXPECT_EQ(body.Velocity(), Vec3{});
  // A dynamic box dropped on it lands on it where the node put it.
  platform.SetPosition({10, 1, 0});
  SceneNode& crate = Node("Crate", {10, 2, 0});
  Box(crate, {0.5f, 0.5f, 0.5f});
  Body(crate, false);
  Steps(100);
  EXPECT_NEAR(crate.Position().y, 1.1f + 0.25f, 0.05f);
}

TEST_F(Bodies, BodiesAreAddedAndRemovedAtRunTime) {
  SceneNode& ball = Node("Ball", {0, 10, 0});
  Sphere(ball, 0.5f);
  Steps(5);
  EXPECT_EQ(ball.Position().y, 10.0f);  // a collider alone does not fall
  ball.AddComponent<Rigidbody>();
  Steps(5);
  EXPECT_LT(ball.Position().y, 10.0f);
  ball.RemoveComponent<Rigidbody>();
  Step();
  const float y = ball.Position().y;
  Steps(5);
  EXPECT_EQ(ball.Position().y, y);
}

TEST_F(Bodies, AVelocitySurvivesGainingASolidColliderAndKinematicStopsTheBody) {
  SceneNode& ball = Node("Ball", {0, 100, 0});
  Rigidbody& body = Body(ball, false);
  Steps(10);
  const float v = body.Velocity().y;
  ASSERT_NEAR(v, -9.81f * 0.2f, 1e-3f);
  Sphere(ball, 0.5f);  // now simulated with a shape
  Step();
  EXPECT_NEAR(body.Velocity().y, v - 9.81f * 0.02f, 1e-3f);
  body.SetKinematic(true);
  Step();
  const Vec3 at = ball.Position();
  Steps(5);
  EXPECT_EQ(ball.Position(), at);
  EXPECT_EQ(body.Velocity(), Vec3{});
}

// What a dynamic ball dropped onto a slab meets: solid colliders stop it, whether static or on a
// kinematic body; a trigger, a disabled collider or one on an inactive node let it through.
struct FloorCase {
  const char* name;
  std::function<void(SceneNode& slab, BoxCollider& box)> setUp;
  bool stops;
  bool reEnabled = false;  // disabled for a few steps, then enabled again
};

void PrintTo(const FloorCase& c, std::ostream* os) {
  *os << c.name;
}

class Floors : public Bodies, public testing::WithParamInterface<FloorCase> {};

TEST_P(Floors, ADynamicBodyMeetsSolidCollidersOnly) {
  const FloorCase& c = GetParam();
  SceneNode& slab = Node("Slab", {0, -0.5f, 0});
  BoxCollider& box = Box(slab, {4, 1, 4});
  c.setUp(slab, box);
  if (c.reEnabled) {
    Step();
    box.SetEnabled(false);
    Steps(3);
    box.SetEnabled(true);
  }
  SceneNode& ball = Node("Ball", {0, 2, 0});
  Sphere(ball, 0.5f);
  Body(ball, false);
  Steps(75);  // a second and a half
  if (c.stops)
    EXPECT_NEAR(ball.Position().y, 0.5f, 0.05f);
  else
    EXPECT_LT(ball.Position().y, -2.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, Floors,
    testing::Values(
        FloorCase{"StaticSolid", [](SceneNode&, BoxCollider&) {}, true},
        FloorCase{
            "SolidOnAKinematicBody",
            [](SceneNode& n, BoxCollider&) { n.AddComponent<Rigidbody>().SetKinematic(true); },
            true},
        FloorCase{"Trigger", [](SceneNode&, BoxCollider& b) { b.SetTrigger(true); }, false},
        FloorCase{"DisabledSolid", [](SceneNode&, BoxCollider& b) { b.SetEnabled(false); }, false},
        FloorCase{"SolidOnAnInactiveNode", [](SceneNode& n, BoxCollider&) { n.SetActive(false); },
                  false},
        FloorCase{"SolidEnabledAgain", [](SceneNode&, BoxCollider&) {}, true, true},
        FloorCase{
            "SolidOnAKinematicBodyEnabledAgain",
            [](SceneNode& n, BoxCollider&) { n.AddComponent<Rigidbody>().SetKinematic(true); },
            true, true}),
    [](const testing::TestParamInfo<FloorCase>& info) { return std::string(info.param.name); });

// A kinematic body that has rested for a while is skipped by the body pass; one that turns
// dynamic, takes a velocity or force and turns back before the next step is cleared all the
// same.
TEST_F(Bodies, ASettledKinematicBodyWrittenBetweenStepsIsStillCleared) {
  SceneNode& piece = Node("Piece", {0, 5, 0});
  Sphere(piece, 0.5f, /*trigger=*/true);
  Rigidbody& body = Body(piece, true);
  Steps(3);
  body.SetKinematic(false);
  body.SetVelocity({1, 2, 3});
  body.AddForce({0, 50, 0});
  body.SetKinematic(true);
  Step();
  EXPECT_EQ(body.Velocity(), Vec3{});
  EXPECT_EQ(body.PendingForce(), Vec3{});
  EXPECT_EQ(piece.Position(), (Vec3{0, 5, 0}));
  // Dynamic again, it falls from rest.
  body.SetKinematic(false);
  Step();
  EXPECT_NEAR(body.Velocity().y, -9.81f * 0.02f, 1e-4f);
}

// Explosion force on a body at distance d from the centre, radius 4, strength 100.
struct ExplosionCase {
  const char* name;
  Vec3 offset;
  Vec3 force;
};

void PrintTo(const ExplosionCase& c, std::ostream* os) {
  *os << c.name;
}

class Explosions : public Bodies, public testing::WithParamInterface<ExplosionCase> {};

TEST_P(Explosions, FallsOffLinearlyAndStopsAtTheRadius) {
  const ExplosionCase& c = GetParam();
  const Vec3 centre{1, 2, 3};
  SceneNode& n = Node("Crate", centre + c.offset);
  Rigidbody& body = Body(n, false);
  body.SetUseGravity(false);
  body.SetMass(2.0f);
  body.AddExplosionForce(100.0f, centre, 4.0f);
  EXPECT_THAT(body.PendingForce(), Vec3Near(c.force));
  // Applied over one step: dv = F / m * step, then nothing more.
  Step();
  const Vec3 v = body.Velocity();
  EXPECT_NEAR(v.x, c.force.x / 2.0f * 0.02f, 1e-4f);
  EXPECT_NEAR(v.y, c.force.y / 2.0f * 0.02f, 1e-4f);
  Step();
  EXPECT_NEAR(body.Velocity().x, v.x, 1e-6f);
  EXPECT_NEAR(body.Velocity().y, v.y, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Physics, Explosions,
                         testing::Values(ExplosionCase{"AtTheCentreUp", {0, 0, 0}, {0, 100, 0}},
                                         ExplosionCase{"AQuarterOut", {1, 0, 0}, {75, 0, 0}},
                                         ExplosionCase{"HalfWayBelow", {0, -2, 0}, {0, -50, 0}},
                                         ExplosionCase{"AtTheRadius", {4, 0, 0}, {0, 0, 0}},
                                         ExplosionCase{"JustBeyond", {0, 4.01f, 0}, {0, 0, 0}},
                                         ExplosionCase{"FiveAway", {3, 0, 4}, {0, 0, 0}}),
                         [](const testing::TestParamInfo<ExplosionCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Bodies, ExplosionsLeaveKinematicBodiesAlone) {
  SceneNode& n = Node("Wall", {0, 0, 0});
  Rigidbody& body = Body(n, true);
  body.AddExplosionForce(100.0f, {0, 0, 0}, 4.0f);
  EXPECT_EQ(body.PendingForce(), Vec3{});
}

class PushOut : public Bodies {
 protected:
  // A character with a solid capsule on a kinematic body that pushes out, and a wall at x 2..3.
  void SetUp() override {
    Ground();
    wall = &Node("Wall", {2.5f, 1.5f, 0});
    Box(*wall, {1, 3, 10});
    character = &Node("Character", {0, 1, 0});
    auto& capsule = character->AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.5f);
    capsule.SetHeight(2.0f);
    Body(*character, true).SetPushOutOfSolids(true);
  }
  // Moves the character by direct writes, one step each, and returns the largest x reached.
  float Walk(Vec3 delta, int steps) {
    float maxX = -1e9f;
    for (int i = 0; i < steps; ++i) {
      character->SetPosition(character->Position() + delta);
      Step();
      maxX = std::max(maxX, character->Position().x);
    }
    return maxX;
  }
  SceneNode* wall = nullptr;
  SceneNode* character = nullptr;
};

TEST_F(PushOut, ASolidCapsuleMovedByWritesDoesNotWalkThroughAWall) {
  const float maxX = Walk({0.1f, 0, 0}, 60);
  EXPECT_LE(maxX, 1.5f + 1e-3f);
  EXPECT_NEAR(character->Position().x, 1.5f, 0.01f);
  EXPECT_EQ(character->Position().y, 1.0f);  // height kept: the ground does not push
  EXPECT_NEAR(character->Position().z, 0.0f, 1e-5f);
}

TEST_F(PushOut, SlidesAlongTheWallWhenMovingDiagonally) {
  Walk({0.1f, 0, 0.05f}, 40);
  EXPECT_NEAR(character->Position().x, 1.5f, 0.01f);
  EXPECT_NEAR(character->Position().z, 2.0f, 0.01f);
}

// Moves its node a step further in x at each physics step, before the simulation.
struct StepWalker : Script {
  void OnPhysicsStep() override { Node().SetPosition(Node().Position() + Vec3{0.1f, 0, 0}); }
};

TEST_F(PushOut, TheCharacterIsPushedOutAfterItsStepHooksInTheSameStep) {
  character->AddComponent<StepWalker>();
  for (int i = 0; i < 40; ++i) {
    Step();
    ASSERT_LE(character->Position().x, 1.5f + 1e-3f) << "after step " << i;
  }
  EXPECT_NEAR(character->Position().x, 1.5f, 0.01f);
}

// Only static solid colliders push: not those on a body, disabled or on an inactive node; a
// wall enabled again pushes again.
struct WallCase {
  const char* name;
  std::function<void(SceneNode& wall)> setUp;
  bool pushes;
};

void PrintTo(const WallCase& c, std::ostream* os) {
  *os << c.name;
}

class Walls : public PushOut, public testing::WithParamInterface<WallCase> {};

TEST_P(Walls, OnlyStaticSolidsPushTheCharacterOut) {
  GetParam().setUp(*wall);
  const float maxX = Walk({0.1f, 0, 0}, 40);
  if (GetParam().pushes)
    EXPECT_LE(maxX, 1.5f + 1e-3f);
  else
    EXPECT_NEAR(maxX, 4.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, Walls,
    testing::Values(WallCase{"StaticSolid", [](SceneNode&) {}, true},
                    WallCase{"SolidOnAKinematicBody",
                             [](SceneNode& w) { w.AddComponent<Rigidbody>().SetKinematic(true); },
                             false},
                    WallCase{"Disabled",
                             [](SceneNode& w) { w.GetComponent<BoxCollider>()->SetEnabled(false); },
                             false},
                    WallCase{"OnAnInactiveNode", [](SceneNode& w) { w.SetActive(false); }, false},
                    WallCase{"EnabledAgain",
                             [](SceneNode& w) {
                               auto* box = w.GetComponent<BoxCollider>();
                               w.GetEngine().Frame(0.02f);
                               box->SetEnabled(false);
                               w.GetEngine().Frame(0.02f);
                               box->SetEnabled(true);
                             },
                             true}),
    [](const testing::TestParamInfo<WallCase>& info) { return std::string(info.param.name); });

TEST_F(PushOut, TriggersNeverPushAndTheFlagIsNeeded) {
  wall->GetComponent<BoxCollider>()->SetTrigger(true);
  EXPECT_NEAR(Walk({0.1f, 0, 0}, 40), 4.0f, 1e-3f);
  wall->GetComponent<BoxCollider>()->SetTrigger(false);
  character->SetPosition({0, 1, 0});
  character->GetComponent<Rigidbody>()->SetPushOutOfSolids(false);
  EXPECT_NEAR(Walk({0.1f, 0, 0}, 40), 4.0f, 1e-3f);
}

}  // namespace
