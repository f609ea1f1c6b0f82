/*
 * Checks the navigation mesh from outside, through a headless engine: a test lays out walkable
 * boxes and obstacles, steps the world, then asks for positions, paths and build statistics.
 * Changes to the level reach the mesh in the navigation step, so a query made before the next
 * Step() still answers from the old mesh. SamplePosition serves as the probe for whether there is
 * mesh at a spot, while the counters tell how many tiles an update built or took from the cache.
 * The last two tests run tables of single changes on a small level, each case in its own world.
 */
#include "tests/platform/nav/nav_fixture.h"

namespace {

using NavMesh = NavWorld;

TEST_F(NavMesh, BuiltInTheNavigationStepFromActiveWalkables) {
  // The top face is at y = 0 and ends at x = 10. The later sample at 9.9 reaches inward only to
  // 9.7, which is still inside the margin kept for the agent.
  SceneNode& ground = Ground("ground", {0, 0, 0}, {20, 1, 20});
  EXPECT_FALSE(nav.HasMesh());
  world.Step();
  ASSERT_TRUE(nav.HasMesh());
  const auto p = nav.SamplePosition({3, 1, 3}, 2.0f);
  ASSERT_TRUE(p.has_value());
  EXPECT_NEAR(p->y, 0.0f, 1e-4f);
  // The mesh keeps the agent radius from the edge.
  EXPECT_FALSE(nav.SamplePosition({9.9f, 0, 0}, 0.2f).has_value());

  const int updates = nav.Stats().updates;
  world.Steps(3);
  EXPECT_EQ(nav.Stats().updates, updates);  // nothing changed, nothing rebuilt

  ground.SetActive(false);
  world.Step();
  EXPECT_FALSE(nav.HasMesh());
  ground.SetActive(true);
  world.Step();
  EXPECT_TRUE(nav.HasMesh());
  ground.GetComponent<BoxCollider>()->SetEnabled(false);
  world.Step();
  EXPECT_FALSE(nav.HasMesh());
}

// Three near misses, none of which gives a mesh: a collider without the marker, a marked collider
// that is a trigger, and a marker without a collider. Only the last is warned about, since the
// final count covers all warnings from both steps.
TEST_F(NavMesh, UnmarkedAndTriggerCollidersAddNothing) {
  SceneNode& plain = world.engine().CreateNode("plain");
  plain.AddComponent<BoxCollider>().SetSize({10, 1, 10});
  SceneNode& zone = Ground("zone", {30, 0, 0}, {10, 1, 10});
  zone.GetComponent<BoxCollider>()->SetTrigger(true);
  world.engine().CreateNode("bare").AddComponent<NavWalkable>();
  world.Step();
  EXPECT_FALSE(nav.HasMesh());
  EXPECT_EQ(world.log.Count(LogLevel::Warning,
                            "NavWalkable on \"bare\" has no collider; it adds nothing"),
            1);
  world.Step();
  EXPECT_EQ(world.log.CountLevel(LogLevel::Warning), 1);  // said once
}

TEST_F(NavMesh, PathGoesAroundAnObstacleUntilItIsHidden) {
  Ground("ground", {0, 0, 0}, {20, 1, 20});
  // A wall across the middle with a gap at x > 6.
  SceneNode& wall = Obstacle("wall", {-2, 1, 0}, {16, 2, 1});
  world.Step();

  const Vec3 from{1, 0, -5}, to{1, 0, 5};
  NavPath around = nav.FindPath(from, to);
  ASSERT_TRUE(around.complete);
  // Start and end are corners too, so three or more mean at least one bend. The wall spans x -10
  // to 6, and the way from x = 1 has to swing past its end.
  ASSERT_GE(around.corners.size(), 3u);
  float maxX = -100;
  for (Vec3 c : around.corners) maxX = std::max(maxX, c.x);
  EXPECT_GT(maxX, 6.0f);
  EXPECT_NEAR(around.corners.back().z, 5.0f, 0.01f);

  wall.SetActive(false);
  EXPECT_GE(nav.FindPath(from, to).corners.size(), 3u);  // opens at the navigation step
  world.Step();
  const NavPath straight = nav.FindPath(from, to);
  ASSERT_TRUE(straight.complete);
  EXPECT_EQ(straight.corners.size(), 2u);
  EXPECT_NEAR(straight.corners.front().y, 0.0f, 1e-4f);  // true surface height
}

TEST_F(NavMesh, ObstacleChangeRebuildsOnlyNearbyTiles) {
  Ground("ground", {0, 0, 0}, {60, 1, 60});
  world.Step();
  const int total = nav.Stats().tilesTotal;
  EXPECT_GT(total, 20);
  SceneNode& block = Obstacle("Blok", {1, 0.5f, 1}, {1, 1, 1});
  world.Step();
  // A block smaller than a tile can touch at most four of them, where their corners meet. The
  // statistic covers the latest update, not a running total.
  EXPECT_LE(nav.Stats().tilesBuilt, 4);
  EXPECT_EQ(nav.Stats().tilesTotal, total);
  EXPECT_FALSE(nav.SamplePosition({1, 0, 1}, 0.3f).has_value());
  // A move has to rebuild both ends: the old place opens again and the new one closes.
  block.SetPosition({5, 0.5f, 5});
  world.Step();
  EXPECT_TRUE(nav.SamplePosition({1, 0, 1}, 0.3f).has_value());
  EXPECT_FALSE(nav.SamplePosition({5, 0, 5}, 0.3f).has_value());
}

TEST(NavMeshBudget, LimitedStepsSpreadABuildOverFrames) {
  // At most four tiles per step, fewer than this ground needs, so the mesh grows over several
  // frames and already counts as present while incomplete.
  TestWorld world({}, {.navigation = NavMeshSettings{.maxTilesPerStep = 4}});
  NavigationModule& nav = *NavigationModule::Current();
  SceneNode& ground = world.engine().CreateNode("ground");
  ground.SetPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>().SetSize({40, 1, 40});
  ground.AddComponent<NavWalkable>();
  world.Step();
  EXPECT_EQ(nav.Stats().tilesBuilt, 4);
  EXPECT_TRUE(nav.HasMesh());
  const int pending = nav.Stats().tilesPending;
  ASSERT_GT(pending, 4);
  world.Step();
  EXPECT_EQ(nav.Stats().tilesPending, pending - 4);
  nav.UpdateMesh();  // finishes at once
  EXPECT_EQ(nav.Stats().tilesPending, 0);
  EXPECT_TRUE(nav.SamplePosition({15, 0, 15}, 0.3f).has_value());
  EXPECT_TRUE(nav.SamplePosition({-15, 0, -15}, 0.3f).has_value());
}

TEST_F(NavMesh, RotatedAndScaledShapesCount) {
  SceneNode& g = Ground("ground", {0, 0, 0}, {4, 1, 4});
  // Scale stretches the collider's 4 units in x to 20, so x = 8 has ground, while z still ends at
  // 2.
  g.SetLocalScale({5, 1, 1});  // 20 x 4
  Obstacle("diagonal", {0, 0.5f, 0}, {6, 1, 0.5f}).SetEulerAngles({0, 45, 0});
  world.Step();
  EXPECT_TRUE(nav.SamplePosition({8, 0, 0}, 0.3f).has_value());
  EXPECT_FALSE(nav.SamplePosition({0, 0, 8}, 0.3f).has_value());
  // Euler y 45 turns the obstacle's length along (1, 0, -1).
  EXPECT_FALSE(nav.SamplePosition({1, 0, -1}, 0.3f).has_value());
  EXPECT_TRUE(nav.SamplePosition({1, 0, 1}, 0.3f).has_value());
}

TEST_F(NavMesh, UnusableShapesAreLeftOutWithOneError) {
  Ground("ground", {0, 0, 0}, {20, 1, 20});
  // 1e9 here and 1e8 below are finite floats, but are refused with the same error as NaN. Three
  // steps with one message per shape show that it isn't repeated, and the good ground is still
  // built.
  Ground("far", {1e9f, 0, 0}, {10, 1, 10});
  Ground("nan", {std::nanf(""), 0, 0}, {10, 1, 10});
  Obstacle("huge", {0, 0, 0}, {1e8f, 1, 1});
  world.Steps(3);
  EXPECT_TRUE(nav.SamplePosition({0, 0, 5}, 0.3f).has_value());
  for (const char* name : {"far", "nan", "huge"})
    EXPECT_EQ(world.log.CountContaining(LogLevel::Error,
                                        std::string("shape on \"") + name + "\" is not finite"),
              1)
        << name;

  NavAgent& a = Agent("enemy", {0, 0, 0});
  world.Step();
  EXPECT_FALSE(a.SetDestination({std::nanf(""), 0, 0}));
  EXPECT_EQ(
      world.log.Count(LogLevel::Error, "NavAgent on \"enemy\": destination is not finite; ignored"),
      1);
  world.Step();
  EXPECT_EQ(a.Node().Position(), (Vec3{0, 0, 0}));
  a.Node().SetPosition({0, std::nanf(""), 0});
  EXPECT_EQ(a.Node().Position(), (Vec3{0, 0, 0}));
  EXPECT_EQ(world.log.CountContaining(LogLevel::Error, "position is not finite; kept where it was"),
            1);

  NavAgent& lost = Agent("lost", {std::nanf(""), 0, 0});
  world.Step();
  EXPECT_FALSE(lost.IsOnNavMesh());
  EXPECT_FALSE(nav.SamplePosition({std::nanf(""), 0, 0}, 2.0f).has_value());
  EXPECT_TRUE(nav.FindPath({0, 0, 0}, {std::nanf(""), 0, 0}).corners.empty());
}

TEST_F(NavMesh, HeightsAreTheSurfacesOwnOnARamp) {
  Ground("ground", {0, 0, 0}, {20, 1, 20});
  // A ramp rising 20 degrees towards +z, its top face through (0, 1, 4).
  SceneNode& ramp = world.engine().CreateNode("ramp");
  ramp.AddComponent<BoxCollider>().SetSize({4, 0.2f, 8});
  ramp.AddComponent<NavWalkable>();
  ramp.SetEulerAngles({-20, 0, 0});
  const Vec3 up = ramp.Up();
  // The node sits at the middle of the box, so it is set back half the 0.2 thickness along the
  // ramp's own up axis; a shift along world y would put the top face off (0, 1, 4).
  ramp.SetPosition(Vec3{0, 1, 4} - up * 0.1f);
  world.Step();
  const float slope = std::tan(20.0f * Mathf::kDeg2Rad);
  for (float dz : {-1.0f, 0.0f, 1.5f}) {
    SCOPED_TRACE(dz);
    // Starts 0.3 above the surface: for dz = 1.5 the face is at 1 + 1.5 x 0.364 = 1.546 and the
    // query at 1.846, within its reach of 0.5.
    const auto p = nav.SamplePosition({0, 1 + dz * slope + 0.3f, 4 + dz}, 0.5f);
    ASSERT_TRUE(p.has_value());
    // Measured at the z that came back, as the nearest point on a slope need not lie straight
    // below the query. The 0.001 tolerance demands the collider's plane rather than voxel steps.
    EXPECT_NEAR(p->y, 1 + (p->z - 4) * slope, 1e-3f);
  }
}

// A level's shapes, made again as a scene load makes them: new nodes and components.
class NavCache : public NavWorld {
 protected:
  // Two islands with a gap from z = -3 to 3, joined by a bridge that overlaps each by one unit.
  // Blok is as wide as the bridge, 2.4, so while active it cuts the islands apart.
  void LayOut(Vec3 rockAt) {
    Ground("islandA", {0, 0, -8}, {12, 1, 10});
    Ground("islandB", {0, 0, 8}, {12, 1, 10});
    SceneNode& bridge = Ground("bridge", {0, 0, 0}, {2.4f, 1, 8});
    Obstacle("Blok", {0, 0.5f, 0}, {2.4f, 1, 0.5f}, &bridge);
    Obstacle("rock", rockAt, {1.2f, 1, 1.2f}).SetEulerAngles({0, 30, 0});
  }
  void Clear() {
    for (const auto& n : world.engine().Roots()) world.engine().Destroy(*n);
    world.Steps(2);  // removed at the end of the first, gone from the mesh in the second
  }
  // The straight line passes 0.6 from the centre of a rock at (1, -7), no more than the rock's
  // half width, so the path must bend round it.
  std::vector<Vec3> Path() const { return nav.FindPath({-4, 0, -10}, {4, 0, -4}).corners; }
};

TEST_F(NavCache, TheSameShapesLoadedAgainComeFromTheCache) {
  LayOut({1, 0.5f, -7});
  world.Step();
  const int tiles = nav.Stats().tilesBuilt;
  ASSERT_GT(tiles, 1);
  EXPECT_EQ(nav.Stats().tilesFromCache, 0);
  const std::vector<Vec3> path = Path();
  ASSERT_GE(path.size(), 3u);  // around the rock
  EXPECT_FALSE(nav.FindPath({0, 0, -5}, {0, 0, 5}).complete);

  Clear();
  EXPECT_FALSE(nav.HasMesh());
  LayOut({1, 0.5f, -7});
  world.Step();
  // tilesBuilt includes tiles taken from the cache, so equality with tilesFromCache means that
  // none was computed again, although the nodes and components are new.
  EXPECT_EQ(nav.Stats().tilesBuilt, tiles);
  EXPECT_EQ(nav.Stats().tilesFromCache, tiles);
  EXPECT_EQ(Path(), path);
  EXPECT_FALSE(nav.FindPath({0, 0, -5}, {0, 0, 5}).complete);  // the bridge is still closed

  // Hiding the Blok opens the way; showing it again takes the closed tiles back from the cache.
  SceneNode* blok = world.engine().FindNode("Blok");
  blok->SetActive(false);
  world.Step();
  EXPECT_TRUE(nav.FindPath({0, 0, -5}, {0, 0, 5}).complete);
  blok->SetActive(true);
  world.Step();
  EXPECT_EQ(nav.Stats().tilesFromCache, nav.Stats().tilesBuilt);
  EXPECT_FALSE(nav.FindPath({0, 0, -5}, {0, 0, 5}).complete);
}

TEST_F(NavCache, ChangedShapesAreBuiltAfresh) {
  LayOut({1, 0.5f, -7});
  world.Step();
  const std::vector<Vec3> before = Path();
  Clear();
  LayOut({-1, 0.5f, -7});  // the rock moved
  world.Step();
  // Tiles away from the rock may still come from the cache, but not all can. At x = -1 the rock is
  // on the other side of the line Path() would take, so the corners change too.
  EXPECT_LT(nav.Stats().tilesFromCache, nav.Stats().tilesBuilt);
  EXPECT_NE(Path(), before);
  EXPECT_FALSE(nav.SamplePosition({-1, 0, -7}, 0.3f).has_value());
  EXPECT_TRUE(nav.SamplePosition({1, 0, -7}, 0.3f).has_value());
}

TEST(NavCacheOff, NoBudgetBuildsEveryTile) {
  TestWorld world({}, {.navigation = NavMeshSettings{.tileCacheBytes = 0}});
  NavigationModule& nav = *NavigationModule::Current();
  SceneNode& ground = world.engine().CreateNode("ground");
  ground.SetPosition({0, -0.5f, 0});
  ground.AddComponent<BoxCollider>().SetSize({30, 1, 30});
  ground.AddComponent<NavWalkable>();
  // The second round is the telling one: by then the same shapes have been built before, and a
  // cache could have returned their tiles.
  for (int i = 0; i < 2; ++i) {
    ground.SetActive(false);
    world.Step();
    ground.SetActive(true);
    world.Step();
    EXPECT_GT(nav.Stats().tilesBuilt, 0);
    EXPECT_EQ(nav.Stats().tilesFromCache, 0);
  }
}

}  // namespace

// Ground and a rock on it, each under a parent node, and the change one case makes to them.
struct MarkedLevel {
  // Members are initialised in order of declaration, so each parent has to be declared before the
  // child that is created under it.
  SceneNode& groundParent;
  SceneNode& ground;
  SceneNode& rockParent;
  SceneNode& rock;
  explicit MarkedLevel(Engine& e)
      : groundParent(e.CreateNode("groundParent")),
        ground(AddGround(e, "ground", {0, 0, 0}, {20, 1, 20}, &groundParent)),
        rockParent(e.CreateNode("rockParent")),
        rock(AddObstacle(e, "rock", {3, 0.5f, 3}, {1, 1, 1}, &rockParent)) {}
};

TEST(NavMeshCover, WalkableCollidersAndObstaclesCountWhileActiveInTheHierarchyAndEnabled) {
  struct Case {
    const char* name;
    std::function<void(MarkedLevel&)> change;
    bool groundCovered;
    bool rockBlocks;
  };
  const Case cases[] = {
      {"as laid out", [](MarkedLevel&) {}, true, true},
      {"ground hidden", [](MarkedLevel& l) { l.ground.SetActive(false); }, false, false},
      {"ground's parent hidden", [](MarkedLevel& l) { l.groundParent.SetActive(false); }, false,
       false},
      {"walkable marker disabled",
       [](MarkedLevel& l) { l.ground.GetComponent<NavWalkable>()->SetEnabled(false); }, false,
       false},
      {"walkable marker removed", [](MarkedLevel& l) { l.ground.RemoveComponent<NavWalkable>(); },
       false, false},
      {"collider disabled",
       [](MarkedLevel& l) { l.ground.GetComponent<BoxCollider>()->SetEnabled(false); }, false,
       false},
      {"collider made a trigger",
       [](MarkedLevel& l) { l.ground.GetComponent<BoxCollider>()->SetTrigger(true); }, false,
       false},
      {"rock hidden", [](MarkedLevel& l) { l.rock.SetActive(false); }, true, false},
      {"rock's parent hidden", [](MarkedLevel& l) { l.rockParent.SetActive(false); }, true, false},
      {"obstacle disabled",
       [](MarkedLevel& l) { l.rock.GetComponent<NavObstacle>()->SetEnabled(false); }, true, false},
      {"rock destroyed", [](MarkedLevel& l) { l.rock.GetEngine().Destroy(l.rock); }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld world;
    NavigationModule& nav = NavigationModule::Install(world.engine());
    MarkedLevel level(world.engine());
    c.change(level);
    world.Steps(2);  // a removal takes effect at the end of the first
    EXPECT_EQ(nav.SamplePosition({-3, 0, -3}, 0.3f).has_value(), c.groundCovered);
    // Where the ground is gone, the spot under the rock has no mesh either, so rockBlocks is true
    // only with covered ground.
    EXPECT_EQ(c.groundCovered && !nav.SamplePosition({3, 0, 3}, 0.3f).has_value(), c.rockBlocks);
  }
}

TEST(NavMeshUpdate, RebuiltInTheNavigationStepOfTheFrameOfAChangeAndOnlyThen) {
  struct Case {
    const char* name;
    std::function<void(MarkedLevel&)> change;
    bool rebuilds;
  };
  const Case cases[] = {
      {"nothing changes", [](MarkedLevel&) {}, false},
      {"an unmarked collider added",
       [](MarkedLevel& l) { l.ground.GetEngine().CreateNode("crate").AddComponent<BoxCollider>(); },
       false},
      {"ground moved",
       [](MarkedLevel& l) {
         l.ground.SetPosition({1, -0.5f, 0});
       },
       true},
      {"ground turned",
       [](MarkedLevel& l) {
         l.ground.SetEulerAngles({0, 10, 0});
       },
       true},
      {"ground's parent moved",
       [](MarkedLevel& l) {
         l.groundParent.SetPosition({0, 0, 2});
       },
       true},
      {"collider resized",
       [](MarkedLevel& l) {
         l.ground.GetComponent<BoxCollider>()->SetSize({18, 1, 20});
       },
       true},
      {"collider centre moved",
       [](MarkedLevel& l) {
         l.ground.GetComponent<BoxCollider>()->SetCenter({0, 0, 1});
       },
       true},
      {"walkable added",
       [](MarkedLevel& l) {
         AddGround(l.ground.GetEngine(), "island", {40, 0, 0}, {8, 1, 8});
       },
       true},
      {"ground hidden", [](MarkedLevel& l) { l.ground.SetActive(false); }, true},
      {"rock moved",
       [](MarkedLevel& l) {
         l.rock.SetPosition({-3, 0.5f, 3});
       },
       true},
      {"rock resized",
       [](MarkedLevel& l) {
         // The size is assigned directly, with no setter call that could give notice, so the step
         // has to find the change by itself.
         l.rock.GetComponent<NavObstacle>()->size = {2, 1, 2};
       },
       true},
      {"rock's parent moved",
       [](MarkedLevel& l) {
         l.rockParent.SetPosition({1, 0, 0});
       },
       true},
      {"rock hidden", [](MarkedLevel& l) { l.rock.SetActive(false); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWorld world;
    NavigationModule& nav = NavigationModule::Install(world.engine());
    MarkedLevel level(world.engine());
    auto& probe = world.engine().CreateNode("probe").AddComponent<FrameProbe>();
    world.Step();
    const int built = nav.Stats().updates;
    ASSERT_EQ(built, 1);
    // -1 is never a valid count, so a hook that did not run fails the checks below.
    int beforeStep = -1, afterStep = -1;
    // The change comes from a script of the frame, before its navigation step.
    probe.onFrame = [&] {
      c.change(level);
      beforeStep = nav.Stats().updates;
    };
    probe.afterFrame = [&] { afterStep = nav.Stats().updates; };
    world.Step();
    // The change alone must not touch the mesh; the rebuild belongs to the navigation step between
    // the two hooks.
    EXPECT_EQ(beforeStep, built);
    EXPECT_EQ(afterStep, built + (c.rebuilds ? 1 : 0));
    // Without this the hook would apply the change again in later frames; "walkable added" would
    // create another island each time.
    probe.onFrame = nullptr;
    world.Steps(2);
    EXPECT_EQ(nav.Stats().updates, afterStep);  // not again while nothing changes
  }
}
