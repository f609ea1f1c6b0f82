/*
 * Writes small JSON scenes into a temporary assets folder and loads them through the engine, so
 * component classes, field values and physics are exercised from file to simulation. The fixture
 * makes the folder, points a TestWorld at it and registers the physics classes before a test body
 * loads anything. One test reads the loaded fields back and then lets the bodies move; the other
 * expects a badly typed field to fail the load and leave no node.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/physics/collider.h"
#include "platform/physics/physics_classes.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/class_info.h"
#include "platform/scene/layers.h"
#include "tests/support/test_world.h"

namespace {

// Scene files set colliders and bodies through their field tables.
class PhysicsSceneFile : public testing::Test {
 protected:
  PhysicsSceneFile() : world(Settings(dir)) { RegisterPhysicsClasses(); }
  ~PhysicsSceneFile() override { std::filesystem::remove_all(dir); }
  static EngineSettings Settings(const std::filesystem::path& assets) {
    EngineSettings s;
    s.assetsDir = assets;
    return s;
  }
  static std::filesystem::path MakeDir() {
    auto d = std::filesystem::temp_directory_path() /
             ("bricklands-physics-" +
              std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Opening an ofstream creates no folders, so "Scenes" has to exist before a test writes into
    // it.
    std::filesystem::create_directories(d / "Scenes");
    return d;
  }

  // Members are built in declaration order, and the constructor passes dir to world, so dir must
  // stay declared first.
  std::filesystem::path dir = MakeDir();
  TestWorld world;
};

TEST_F(PhysicsSceneFile, LoadsCollidersAndBodiesThatSimulate) {
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // LoadScene reads it.
  std::ofstream(dir / "Scenes/Drop.json") << R"({"nodes": [
    {"id": "g", "name": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
     "components": [{"class": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
    {"id": "z", "name": "Zone", "position": [5, 0, 0],
     "components": [{"class": "SphereCollider",
                     "fields": {"radius": 1.5, "isTrigger": true, "center": [0, 1, 0]}}]},
    {"id": "b", "name": "Ball", "position": [0, 3, 0],
     "components": [{"class": "SphereCollider", "fields": {"radius": 0.5}},
                    {"class": "Rigidbody", "fields": {"mass": 2}}]},
    {"id": "c", "name": "Character", "position": [-5, 1, 0],
     "components": [{"class": "CapsuleCollider", "fields": {"radius": 0.4, "height": 1.8}},
                    {"class": "Rigidbody", "fields": {"isKinematic": true, "pushOutOfSolids": true}}]}
  ]})";
  world.engine().SetBuildList({{.name = "Drop", .file = "Scenes/Drop", .build = {}}});
  ASSERT_TRUE(world.engine().LoadScene("Drop"));
  ASSERT_EQ(world.engine().LastLoadError(), "");

  auto* zone = world.engine().FindNode("Zone")->GetComponent<SphereCollider>();
  ASSERT_NE(zone, nullptr);
  EXPECT_TRUE(zone->IsTrigger());
  EXPECT_EQ(zone->Radius(), 1.5f);
  EXPECT_EQ(zone->Center(), Vec3(0, 1, 0));
  auto* capsule = world.engine().FindNode("Character")->GetComponent<CapsuleCollider>();
  ASSERT_NE(capsule, nullptr);
  EXPECT_EQ(capsule->Height(), 1.8f);
  auto* character = world.engine().FindNode("Character")->GetComponent<Rigidbody>();
  EXPECT_TRUE(character->IsKinematic());
  EXPECT_TRUE(character->PushOutOfSolids());

  SceneNode* ball = world.engine().FindNode("Ball");
  EXPECT_EQ(ball->GetComponent<Rigidbody>()->Mass(), 2.0f);
  world.RunFor(3.0f);
  // The ground is 1 high and centred at y -0.5, so its top is at 0 and a ball of radius 0.5 comes
  // to rest with its centre at 0.5.
  EXPECT_NEAR(ball->Position().y, 0.5f, 0.05f);
  // Compared exactly: a kinematic body must not drift at all under gravity.
  EXPECT_EQ(world.engine().FindNode("Character")->Position(), Vec3(-5, 1, 0));
}

TEST_F(PhysicsSceneFile, AWrongFieldTypeFailsTheLoad) {
  std::ofstream(dir / "Scenes/Bad.json") << R"({"nodes": [
    {"id": "b", "name": "Box", "components": [{"class": "BoxCollider", "fields": {"size": "big"}}]}
  ]})";
  world.engine().SetBuildList({{.name = "Bad", .file = "Scenes/Bad", .build = {}}});
  world.engine().LoadScene("Bad");
  EXPECT_NE(world.engine().LastLoadError(), "");
  EXPECT_EQ(world.engine().FindNode("Box"), nullptr);
}

}  // namespace
