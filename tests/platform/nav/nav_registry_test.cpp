// The navigation components a navigation module knows: those of its own engine only, the ones
// attached before it was installed included.

#include "platform/nav/nav_registry_internal.h"
#include "tests/platform/nav/nav_fixture.h"

namespace {

TEST(NavRegistry, AnEngineDestroyedWithLiveComponentsLeavesNothingToTheNext) {
  {
    TestWorld first;
    AddGround(first.engine(), "ground", {0, 0, 0}, {20, 1, 20});
    AddObstacle(first.engine(), "rock", {3, 0.5f, 3}, {1, 1, 1});
    NavAgent& walker = AddAgent(first.engine(), "enemy", {-5, 0, 0});
    first.Step();
    ASSERT_TRUE(walker.IsOnNavMesh());
    walker.SetDestination({5, 0, 0});
    first.Step();
    ASSERT_EQ(NavRegistry::Of(first.engine())->Held(), 3u);
  }  // destroyed with its components alive and the agent walking

  TestWorld next;
  NavigationModule& nav = *next.engine().Module<NavigationModule>();
  const NavRegistry& registry = *NavRegistry::Of(next.engine());
  EXPECT_EQ(registry.Held(), 0u);
  next.Step();
  EXPECT_FALSE(nav.HasMesh());
  EXPECT_EQ(nav.Stats().updates, 0);

  AddGround(next.engine(), "ground", {30, 0, 0}, {10, 1, 10});
  NavAgent& agent = AddAgent(next.engine(), "character", {30, 0, 0});
  EXPECT_EQ(registry.Held(), 2u);
  next.Step();
  EXPECT_TRUE(agent.IsOnNavMesh());
  EXPECT_FALSE(nav.SamplePosition({0, 0, 0}, 0.3f).has_value());  // nothing of the first level
}

TEST(NavRegistry, ComponentsAttachedBeforeTheModuleIsInstalledNavigate) {
  TestWorld world({}, {.navigation = std::nullopt});
  Engine& engine = world.engine();
  AddGround(engine, "ground", {0, 0, 0}, {20, 1, 20});
  AddObstacle(engine, "wall", {-2, 1, 0}, {16, 2, 1});  // a gap at x > 6
  SceneNode& island = AddGround(engine, "island", {30, 0, 0}, {10, 1, 10});
  island.SetActive(false);
  NavAgent& agent = AddAgent(engine, "enemy", {1, 0, -5});
  EXPECT_EQ(NavRegistry::Of(engine), nullptr);
  world.Step();  // no navigation yet: nothing happens
  EXPECT_FALSE(agent.IsOnNavMesh());

  NavigationModule& nav = NavigationModule::Install(engine);
  EXPECT_EQ(NavRegistry::Of(engine)->Held(), 4u);
  world.Step();
  ASSERT_TRUE(agent.IsOnNavMesh());
  EXPECT_FALSE(nav.SamplePosition({30, 0, 0}, 0.3f).has_value());
  ASSERT_TRUE(agent.SetDestination({1, 0, 5}));
  float maxX = -100.0f;
  for (int i = 0; i < 60 * 10 && !agent.Arrived(); ++i) {
    world.Step();
    maxX = std::max(maxX, agent.Node().Position().x);
  }
  EXPECT_TRUE(agent.Arrived());
  EXPECT_GT(maxX, 5.5f);  // around the wall, through its gap

  island.SetActive(true);  // inactive when the module came, counted once shown
  world.Step();
  EXPECT_TRUE(nav.SamplePosition({30, 0, 0}, 0.3f).has_value());
}

}  // namespace
