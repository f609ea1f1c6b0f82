/*
 * Tests navigation agents on small grounds built by the fixture: walking to a destination,
 * snapping to the mesh, sliding along its edge and keeping clear of one another. Creating a ground
 * or an agent changes nothing by itself; the next world step builds the mesh and then places the
 * agents on it. This is why the tests step once before they give a destination. An agent moves
 * either by SetDestination or by direct writes to its node's position, which the mesh limits while
 * the agent is on it. Many checks run in each frame, since a brief wrong position could be gone by
 * the end.
 */
#include "platform/core/time.h"
#include "platform/scene/script.h"
#include "tests/platform/nav/nav_fixture.h"

namespace {

using Agents = NavWorld;

TEST_F(Agents, ReachesItsDestinationAndStopsWithZeroVelocity) {
  Ground("ground", {0, 0, 0}, {20, 1, 20});
  NavAgent& a = Agent("enemy", {-5, 0, 0});
  // Builds the mesh and places the agent, which the destination below relies on.
  world.Step();
  ASSERT_TRUE(a.IsOnNavMesh());
  ASSERT_TRUE(a.SetDestination({5, 0, 0}));
  world.RunFor(0.5f);
  EXPECT_GT(a.Velocity().Length(), 0.5f);
  EXPECT_LE(a.Velocity().Length(), a.speed + 1e-4f);
  EXPECT_GT(a.Velocity().x, 0.0f);
  // A dot product above 0.99 means within about 8 degrees of +x, the way it walks.
  EXPECT_GT(Vec3::Dot(a.Node().Forward(), Vec3::Right()), 0.99f);  // turned to its velocity

  world.RunFor(6.0f);
  EXPECT_TRUE(a.Arrived());
  EXPECT_EQ(a.Velocity(), (Vec3{0, 0, 0}));
  EXPECT_LE(Distance2D(a.Node().Position(), {5, 0, 0}), 0.05f + 1e-4f);
  // Compared exactly from here on: an agent that has arrived must not drift or jitter, even by a
  // rounding error.
  const Vec3 rest = a.Node().Position();
  world.Steps(10);
  EXPECT_EQ(a.Node().Position(), rest);
  EXPECT_EQ(a.Velocity(), (Vec3{0, 0, 0}));
}

TEST_F(Agents, StopsAtItsStoppingDistance) {
  Ground("ground", {0, 0, 0}, {20, 1, 20});
  NavAgent& a = Agent("soldier", {-5, 0, 0});
  a.stoppingDistance = 2.0f;
  world.Step();
  a.SetDestination({5, 0, 0});
  world.RunFor(5.0f);
  EXPECT_EQ(a.Velocity(), (Vec3{0, 0, 0}));
  const float d = Distance2D(a.Node().Position(), {5, 0, 0});
  EXPECT_LE(d, 2.0f);
  // The lower bound shows that it brakes just inside the distance and does not run on towards the
  // target.
  EXPECT_GT(d, 1.8f);
  // A destination within stopping distance keeps it still.
  a.SetDestination({4.5f, 0, 0});
  // It stands 1.8 to 2 units short of x 5, so near x 3 to 3.2. The new target at 4.5 is then at
  // most 1.5 away, less than its stopping distance of 2.
  const Vec3 before = a.Node().Position();
  world.Step();
  EXPECT_EQ(a.Node().Position(), before);
  EXPECT_EQ(a.Velocity(), (Vec3{0, 0, 0}));
}

TEST_F(Agents, DestinationOnADisabledAgentIsIgnored) {
  Ground("ground", {0, 0, 0}, {20, 1, 20});
  NavAgent& a = Agent("character", {0, 0, 0});
  a.SetEnabled(false);
  EXPECT_FALSE(a.SetDestination({5, 0, 5}));
  EXPECT_FALSE(a.HasDestination());
  world.Steps(5);
  a.SetEnabled(true);
  // The refused destination must not be kept for later: once enabled, the agent has nowhere to go
  // and stays.
  world.RunFor(1.0f);
  EXPECT_EQ(a.Node().Position(), (Vec3{0, 0, 0}));
  EXPECT_EQ(a.Velocity(), (Vec3{0, 0, 0}));
}

TEST_F(Agents, DisablingZeroesTheVelocityAndStopsIt) {
  Ground("ground", {0, 0, 0}, {20, 1, 20});
  NavAgent& a = Agent("enemy", {-5, 0, 0});
  world.Step();
  a.SetDestination({5, 0, 0});
  world.RunFor(0.5f);
  ASSERT_GT(a.Velocity().Length(), 0.0f);
  a.SetEnabled(false);
  // Read with no step in between, so disabling itself clears the velocity and takes the agent off
  // the mesh.
  EXPECT_EQ(a.Velocity(), (Vec3{0, 0, 0}));
  EXPECT_FALSE(a.IsOnNavMesh());
  const Vec3 at = a.Node().Position();
  world.RunFor(0.5f);
  EXPECT_EQ(a.Node().Position(), at);
  // Off the mesh, direct writes are free.
  a.Node().SetPosition({50, 0, 50});
  EXPECT_EQ(a.Node().Position(), (Vec3{50, 0, 50}));
}

TEST_F(Agents, SnapsToTheMeshWithinTwoUnitsAtTheNextStep) {
  struct Case {
    const char* name;
    Vec3 start;
    bool placed;
    Vec3 after;
  };
  // The ground reaches x 10, and the mesh ends an agent radius of 0.5 before it, at 9.5. From 10.9
  // that is a move of 1.4, within the limit of two units. At a height of 1.9 the ground is in
  // reach and at 2.1 it is not, and an agent that is not placed keeps its position.
  const Case cases[] = {
      {"above the ground", {1, 1.5f, 2}, true, {1, 0, 2}},
      {"beside the edge", {10.9f, 0, 0}, true, {9.5f, 0, 0}},  // edge less the agent radius
      {"too far", {0, 3, 0}, false, {0, 3, 0}},
      {"just within two units", {-3, 1.9f, 4}, true, {-3, 0, 4}},
      {"just beyond two units", {-3, 2.1f, -4}, false, {-3, 2.1f, -4}},
  };
  Ground("ground", {0, 0, 0}, {20, 1, 20});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NavAgent& a = Agent(c.name, c.start);
    EXPECT_FALSE(a.IsOnNavMesh());
    world.Step();
    EXPECT_EQ(a.IsOnNavMesh(), c.placed);
    // The mesh's outline is only approximate, so x and z get more room than the height.
    EXPECT_NEAR(a.Node().Position().x, c.after.x, 0.15f);
    EXPECT_NEAR(a.Node().Position().y, c.after.y, 1e-4f);
    EXPECT_NEAR(a.Node().Position().z, c.after.z, 0.15f);
  }
}

TEST_F(Agents, EnabledBeforeAMeshExistsConstrainsNothingUntilPlaced) {
  NavAgent& a = Agent("character", {0, 0, 0});
  world.Step();
  EXPECT_FALSE(a.IsOnNavMesh());
  a.Node().SetPosition({30, 0, 0});  // nothing there: free
  EXPECT_EQ(a.Node().Position(), (Vec3{30, 0, 0}));
  // Covers x 25 to 35, so the waiting agent at x 30 is placed at the next step without being
  // enabled again.
  Ground("level", {30, 0, 0}, {10, 1, 10});
  world.Step();
  EXPECT_TRUE(a.IsOnNavMesh());
  a.Node().SetPosition({40, 0, 0});  // off the mesh now: slides to its edge
  // The ground ends at 35, less the radius of 0.5.
  EXPECT_NEAR(a.Node().Position().x, 34.5f, 0.15f);
}

// Walks its node by direct world-position writes in the physics step, like the joystick movement.
class DirectWalker : public Script {
 public:
  Vec3 velocity;
  std::vector<Vec3> readBack;
  void OnPhysicsStep() override {
    SceneNode& n = Node();
    const Vec3 wanted = n.Position() + velocity * Time::FixedStep();
    n.SetPosition(wanted);
    // SetPosition may store another point than the one asked for, so the node is read again
    // instead of trusting wanted.
    readBack.push_back(n.Position());
  }
};

TEST_F(Agents, DirectlyMovedAgentIsKeptOffABlockedBridge) {
  Ground("islandA", {0, 0, -6}, {10, 1, 8});  // z -10..-2
  Ground("islandB", {0, 0, 6}, {10, 1, 8});   // z 2..10
  // Spans z -3 to 3 and so overlaps each island by one unit, which joins them into one walkable
  // surface.
  SceneNode& bridge = Ground("bridge", {0, 0, 0}, {2.4f, 1, 6});
  // As wide as the bridge, so there is no way past. Its near face is at z -0.25, and with the
  // radius of 0.5 the agent should stop near -0.75.
  SceneNode& blok = Obstacle("Blok", {0, 0.5f, 0}, {2.4f, 1, 0.5f}, &bridge);
  blok.SetPosition({0, 0.5f, 0});
  NavAgent& a = Agent("character", {0, 0, -5});
  auto& walker = a.Node().AddComponent<DirectWalker>();
  world.Step();
  ASSERT_TRUE(a.IsOnNavMesh());

  // 4 units a second for 3 seconds would carry it from z -5 to 7 if nothing stood in the way.
  walker.velocity = {0, 0, 4};
  world.RunFor(3.0f);
  EXPECT_LT(a.Node().Position().z, -0.5f);
  EXPECT_GT(a.Node().Position().z, -2.0f);  // it did walk onto the bridge up to the block
  // The script read back the slid position inside its own write.
  for (Vec3 p : walker.readBack) EXPECT_LT(p.z, -0.5f);
  EXPECT_NEAR(a.Node().Position().y, 0.0f, 1e-4f);

  // Walking sideways into the water: the mesh edge holds it.
  walker.velocity = {4, 0, 0};
  world.RunFor(1.0f);
  // The bridge's side is at x 1.2, less the radius of 0.5: about 0.7. Unhindered it would have
  // gone 4 units.
  EXPECT_LT(a.Node().Position().x, 1.0f);

  blok.SetActive(false);
  walker.velocity = {0, 0, 4};
  world.RunFor(3.0f);
  // Past z 3, where the bridge ends, so it crossed to the second island. Switching the obstacle
  // off reopens the mesh while the world runs.
  EXPECT_GT(a.Node().Position().z, 3.0f);
}

TEST_F(Agents, AgentWithoutDestinationIsNeverPushed) {
  Ground("ground", {0, 0, 0}, {20, 1, 20});
  NavAgent& idle = Agent("character", {0, 0, 0});
  NavAgent& mover = Agent("enemy", {-5, 0, 0.1f});
  world.Step();
  const Vec3 rest = idle.Node().Position();
  mover.SetDestination({5, 0, 0});
  float closest = 100.0f;
  for (int i = 0; i < 60 * 8; ++i) {
    world.Step();
    // Exact and in each frame: a nudge that was later undone would not show in a check at the end.
    ASSERT_EQ(idle.Node().Position(), rest) << "frame " << i;
    ASSERT_EQ(idle.Velocity(), (Vec3{0, 0, 0}));
    closest = std::min(closest, Distance2D(mover.Node().Position(), rest));
  }
  EXPECT_TRUE(mover.Arrived()) << mover.Node().Position().x << "," << mover.Node().Position().z;
  EXPECT_GT(closest, 0.5f);  // it went around
}

TEST_F(Agents, AgentWithoutDestinationHoldsItsGroundAgainstAgentsPressingIntoIt) {
  Ground("ground", {0, 0, 0}, {20, 1, 20});
  NavAgent& idle = Agent("character", {0, 0, 0});
  // Released right against it (overlapping), then walking through where it stands.
  std::vector<NavAgent*> movers;
  // Each start is about 0.4 units from the idle agent's centre, while two radii of 0.5 would need
  // 1.0.
  for (Vec3 from : {Vec3{0.4f, 0, 0.1f}, Vec3{-0.3f, 0, 0.3f}, Vec3{0.1f, 0, -0.4f}})
    movers.push_back(&Agent("soldier", from));
  world.Step();
  const Vec3 rest = idle.Node().Position();
  EXPECT_EQ(rest, (Vec3{0, 0, 0}));  // not pushed by the overlap in the frame they were placed
  for (NavAgent* m : movers) {
    ASSERT_TRUE(m->IsOnNavMesh());
    // The target lies 5 units beyond the idle agent on the far side. From (0.4, 0, 0.1) that is
    // about (-4.85, 0, -1.21), so the straight way leads right through it.
    const Vec3 away = m->Node().Position() - rest;
    m->SetDestination(rest - away.Normalized() * 5.0f);
  }
  for (int i = 0; i < 60 * 4; ++i) {
    world.Step();
    ASSERT_EQ(idle.Node().Position(), rest) << "frame " << i;
  }
  for (NavAgent* m : movers) EXPECT_GT(Distance2D(m->Node().Position(), rest), 2.5f);  // got by
}

TEST_F(Agents, AgentsAvoidEachOther) {
  Ground("ground", {0, 0, 0}, {30, 1, 30});
  NavAgent& a = Agent("a", {-6, 0, 0});
  NavAgent& b = Agent("b", {6, 0, 0});
  world.Step();
  // Each is sent to where the other started, so they meet head on in the middle.
  a.SetDestination({6, 0, 0});
  b.SetDestination({-6, 0, 0});
  float closest = 100.0f;
  for (int i = 0; i < 60 * 8; ++i) {
    world.Step();
    closest = std::min(closest, Distance2D(a.Node().Position(), b.Node().Position()));
  }
  EXPECT_TRUE(a.Arrived());
  EXPECT_TRUE(b.Arrived());
  // Their radii add up to 1.0; a little overlap while they pass is accepted.
  EXPECT_GT(closest, 0.8f);
}

TEST_F(Agents, RemovedAgentLeavesTheCrowd) {
  Ground("ground", {0, 0, 0}, {20, 1, 20});
  NavAgent& a = Agent("a", {0, 0, 0});
  NavAgent& b = Agent("b", {-4, 0, 0});
  world.Step();
  // The agent stood in the middle of b's straight way from x -4 to 4. The reference a must not be
  // used after this.
  world.engine().Destroy(a.Node());
  b.SetDestination({4, 0, 0});
  world.RunFor(4.0f);
  EXPECT_TRUE(b.Arrived());
  EXPECT_LT(Distance2D(b.Node().Position(), {4, 0, 0}), 0.1f);
}

TEST_F(Agents, AgentAndGroundCreatedTogetherArePlacedInTheNavigationStepOfThatFrame) {
  Ground("ground", {0, 0, 0}, {20, 1, 20});
  NavAgent& a = Agent("enemy", {1, 0.5f, 1});
  auto& probe = world.engine().CreateNode("probe").AddComponent<FrameProbe>();
  // Each flag starts as the opposite of what is expected, so a hook that never ran would fail the
  // test.
  bool placedBefore = true, meshBefore = true, placedAfter = false;
  probe.onFrame = [&] {
    placedBefore = a.IsOnNavMesh();
    meshBefore = nav.HasMesh();
  };
  probe.afterFrame = [&] { placedAfter = a.IsOnNavMesh(); };
  world.Step();
  EXPECT_FALSE(meshBefore);
  EXPECT_FALSE(placedBefore);
  EXPECT_TRUE(placedAfter);  // the mesh first, then the agents on it
  EXPECT_NEAR(a.Node().Position().y, 0.0f, 1e-4f);
}

TEST_F(Agents, FollowsAPathOnTheMeshAroundAWall) {
  Ground("ground", {0, 0, 0}, {20, 1, 20});
  // Blocks the straight line from z -5 to 5 at x 1. The gap runs from x 6 to the ground's edge at
  // 10, less a radius on both sides.
  Obstacle("wall", {-2, 1, 0}, {16, 2, 1});  // x -10..6, a gap beyond
  NavAgent& a = Agent("enemy", {1, 0, -5});
  world.Step();
  ASSERT_TRUE(a.SetDestination({1, 0, 5}));
  float maxX = -100.0f;
  for (int i = 0; i < 60 * 10 && !a.Arrived(); ++i) {
    world.Step();
    const Vec3 p = a.Node().Position();
    maxX = std::max(maxX, p.x);
    ASSERT_TRUE(nav.SamplePosition(p, 0.01f).has_value()) << "frame " << i << " x " << p.x;
    // Never nearer the wall than its radius (less a little at its corners): the mesh keeps it
    // that far.
    const float fromWall = std::hypot(std::max({0.0f, p.x - 6.0f, -10.0f - p.x}),
                                      std::max(0.0f, std::fabs(p.z) - 0.5f));
    // fromWall is the distance to the wall's rectangle, 0 inside it. At (7, 0) it is 1, from the
    // end at x 6.
    ASSERT_GT(fromWall, a.radius - 0.1f) << "frame " << i << " at " << p.x << ", " << p.z;
  }
  EXPECT_TRUE(a.Arrived());
  // Having been beyond the wall's end at x 6 shows that it went through the gap and not through
  // the wall.
  EXPECT_GT(maxX, 6.0f);
}

TEST_F(Agents, AvoidanceKeepsAgentsTheirRadiiApart) {
  Ground("ground", {0, 0, 0}, {30, 1, 30});
  NavAgent& a = Agent("a", {-8, 0, 0});
  NavAgent& b = Agent("b", {8, 0, 0.1f});
  // Set before the first step, so the agents are placed with this radius.
  a.radius = b.radius = 1.0f;  // twice the default (AgentsAvoidEachOther)
  world.Step();
  a.SetDestination({8, 0, 0});
  b.SetDestination({-8, 0, 0});
  float closest = 100.0f;
  for (int i = 0; i < 60 * 10; ++i) {
    world.Step();
    closest = std::min(closest, Distance2D(a.Node().Position(), b.Node().Position()));
  }
  EXPECT_TRUE(a.Arrived());
  EXPECT_TRUE(b.Arrived());
  // Two radii of 1.0 ask for 2.0. The bound of 1.8 could not be met by agents still avoiding each
  // other at the default size.
  EXPECT_GT(closest, 1.8f);
}

TEST_F(Agents, DestinationOnAnAgentWhoseNodeIsInactiveIsIgnored) {
  Ground("ground", {0, 0, 0}, {20, 1, 20});
  struct Case {
    const char* name;
    bool hideParent;
  };
  const Case cases[] = {{"node hidden", false}, {"parent hidden", true}};
  // Moves on by 8 per case, as the agent of the first case stays in the world and must not get in
  // the way of the second.
  float x = -4.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneNode& parent = world.engine().CreateNode("parent");
    NavAgent& a = Agent("enemy", {x, 0, 0});
    a.Node().SetParent(&parent);
    world.Step();
    ASSERT_TRUE(a.IsOnNavMesh());
    (c.hideParent ? parent : a.Node()).SetActive(false);
    EXPECT_FALSE(a.SetDestination({x, 0, 8}));
    EXPECT_FALSE(a.HasDestination());
    world.Step();
    (c.hideParent ? parent : a.Node()).SetActive(true);
    // Time enough to set off if the refused destination had been kept: z would then grow towards
    // 8.
    world.RunFor(1.0f);
    EXPECT_EQ(a.Velocity(), (Vec3{0, 0, 0}));
    EXPECT_NEAR(a.Node().Position().z, 0.0f, 1e-4f);
    x += 8.0f;
  }
}

}  // namespace
