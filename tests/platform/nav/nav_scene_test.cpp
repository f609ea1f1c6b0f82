/*
 * Loads a small level from a scene file and checks that its agent can cross the bridge once the
 * obstacle on it is hidden. The fixture writes the JSON to a temporary folder, starts a world on
 * that folder and registers the component classes the file names. Each test then sets the build
 * list, loads the level and steps the world before it asks for paths. The second test loads the
 * level twice to see the tile cache used.
 */
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/nav/nav_classes.h"
#include "platform/physics/physics_classes.h"
#include "tests/platform/nav/nav_fixture.h"

namespace {

// A level as scene content: two islands, a bridge closed by its "Blok", an enemy agent.
constexpr const char* kLevel = R"({"nodes": [
  {"id": "a", "name": "islandA", "position": [0, -0.5, -6], "components": [
    {"class": "BoxCollider", "fields": {"size": [10, 1, 8]}}, {"class": "NavWalkable"}]},
  {"id": "b", "name": "islandB", "position": [0, -0.5, 6], "components": [
    {"class": "BoxCollider", "fields": {"size": [10, 1, 8]}}, {"class": "NavWalkable"}]},
  {"id": "bridge", "name": "Bridge", "position": [0, -0.5, 0], "components": [
    {"class": "BoxCollider", "fields": {"size": [2.4, 1, 6]}}, {"class": "NavWalkable"}],
   "children": [{"id": "blok", "name": "Blok", "position": [0, 1, 0], "components": [
     {"class": "NavObstacle", "fields": {"center": [0, 0, 0], "size": [2.4, 1, 0.5]}}]}]},
  {"id": "e", "name": "Ennemi", "position": [0, 0, -5], "components": [
    {"class": "NavAgent", "fields": {"speed": 5, "acceleration": 20, "angularSpeed": 360,
                                     "stoppingDistance": 0.5, "radius": 0.4, "height": 1.8}}]}
]})";

// Scene files are read from their own asset folder, written before the world starts.
class NavScene : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared: the folder, then the world that reads
  // from it, then the navigation module, which exists once the world does. The classes must be
  // registered before a test loads the level.
  NavScene() : world(Settings(dir)), nav(*NavigationModule::Current()) {
    RegisterPhysicsClasses();
    RegisterNavClasses();
  }
  // Runs before the members are destroyed, so the folder goes while the world is still alive.
  // Nothing in the world's teardown may need the asset files.
  ~NavScene() override { std::filesystem::remove_all(dir); }
  static EngineSettings Settings(const std::filesystem::path& assets) {
    std::filesystem::create_directories(assets / "Scenes");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // settings reach the world.
    std::ofstream(assets / "Scenes" / "Level.json") << kLevel;
    EngineSettings s;
    s.assetsDir = assets;
    return s;
  }

  // The process id and the test name keep tests that run at the same time out of one another's
  // folder.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("bricklands-nav-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  TestWorld world;
  NavigationModule& nav;
};

TEST_F(NavScene, LevelFromASceneFileBuildsAndOpensWhenTheBlokIsHidden) {
  world.engine().SetBuildList({{.name = "Level", .file = "Scenes/Level", .build = {}}});
  ASSERT_TRUE(world.engine().LoadScene("Level"));
  ASSERT_EQ(world.engine().LastLoadError(), "");
  auto* enemy = world.engine().FindNode("Ennemi")->GetComponent<NavAgent>();
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(enemy->speed, 5.0f);
  EXPECT_EQ(enemy->acceleration, 20.0f);
  EXPECT_EQ(enemy->angularSpeed, 360.0f);
  EXPECT_EQ(enemy->stoppingDistance, 0.5f);
  EXPECT_EQ(enemy->radius, 0.4f);
  EXPECT_EQ(enemy->height, 1.8f);

  world.Step();
  ASSERT_TRUE(enemy->IsOnNavMesh());
  // The islands cover z -10 to -2 and 2 to 10, the bridge -3 to 3. The block fills the bridge's
  // whole width of 2.4 at z -0.25 to 0.25, so no complete path exists.
  EXPECT_FALSE(nav.FindPath({0, 0, -5}, {0, 0, 5}).complete);
  enemy->SetDestination({0, 0, 5});
  world.RunFor(3.0f);
  // With its radius of 0.4 the agent has to stop about 0.65 before the middle of the block.
  EXPECT_LT(enemy->Node().Position().z, -0.5f);  // waits at the block
  EXPECT_EQ(enemy->Velocity(), (Vec3{0, 0, 0}));
  EXPECT_FALSE(enemy->Arrived());

  // The destination is not set again: the waiting agent must notice the opened bridge by itself.
  world.engine().FindNode("Blok")->SetActive(false);
  world.RunFor(4.0f);
  EXPECT_TRUE(enemy->Arrived());
  EXPECT_LE(Distance2D(enemy->Node().Position(), {0, 0, 5}), 0.5f);
}

TEST_F(NavScene, TheLevelLoadedAgainTakesItsTilesFromTheCache) {
  world.engine().SetBuildList({{.name = "Level", .file = "Scenes/Level", .build = {}}});
  ASSERT_TRUE(world.engine().LoadScene("Level"));
  world.Step();
  const int built = nav.Stats().tilesBuilt;
  ASSERT_GT(built, 0);
  EXPECT_EQ(nav.Stats().tilesFromCache, 0);

  ASSERT_TRUE(world.engine().LoadScene("Level"));
  world.Step();
  // These counters cannot be totals over both loads: the first load took no tile from the cache,
  // so the two would differ.
  EXPECT_EQ(nav.Stats().tilesFromCache, nav.Stats().tilesBuilt);
  EXPECT_GE(nav.Stats().tilesBuilt, built);
  auto* enemy = world.engine().FindNode("Ennemi")->GetComponent<NavAgent>();
  ASSERT_TRUE(enemy->IsOnNavMesh());
  EXPECT_FALSE(nav.FindPath({0, 0, -5}, {0, 0, 5}).complete);  // the Blok still closes the bridge
  world.engine().FindNode("Blok")->SetActive(false);
  enemy->SetDestination({0, 0, 5});
  world.RunFor(4.0f);
  EXPECT_TRUE(enemy->Arrived());
}

}  // namespace
