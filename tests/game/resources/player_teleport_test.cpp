// The character's trip from the home base to an expedition level: the zoom of the main camera
// in and out, the switch from the home world to the levels, the character made ready for a
// level and the level start reported.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/resources/player_controller.h"
#include "platform/physics/collider.h"
#include "platform/ui/camera.h"
#include "tests/game/support/market_scene.h"

namespace {

struct Trip {
  const char* name;
  void (PlayerController::*teleport)();
  RessourceType ressource;  // the level's types the arrival writes
  LevelManager::LevelType level;
  const char* terrain;  // the terrain the level manager then shows
};
void PrintTo(const Trip& t, std::ostream* os) {
  *os << t.name;
}

class Trips : public testing::TestWithParam<Trip> {};

// The character's component of class `name`, found by name (the navigation agent).
const Component* ComponentNamed(const SceneNode& node, const std::string& name) {
  for (const auto& c : node.Components())
    if (c->Class().name == name) return c.get();
  return nullptr;
}

int LevelStarts(GameWorld& w) {
  int starts = 0;
  for (const auto& call : w.analytics().Calls()) starts += call.eventName == "level_start";
  return starts;
}

TEST_P(Trips, ZoomInSwitchToTheLevelsAndZoomOut) {
  GameWorld w;
  MarketScene scene(w);
  SceneNode& player = scene.Node("Player");
  (PlayerController::Instance()->*GetParam().teleport)();

  // In: from 60 down to 2 over 0.4 s, the home world in view all along.
  std::vector<float> in{Camera::Main()->fieldOfView};
  while (w.engine().FindNode("Home")->ActiveSelf()) {
    w.Step();
    in.push_back(Camera::Main()->fieldOfView);
    ASSERT_LT(in.size(), 40u) << "no arrival";
  }
  // The first step runs inside the call, the 23rd frame after it writes 2 and the 24th, 0.4 s
  // after the call, ends the zoom with the arrival.
  EXPECT_EQ(in.size(), 25u);
  for (std::size_t i = 1; i + 2 < in.size(); ++i) EXPECT_LT(in[i], in[i - 1]) << "frame " << i;
  EXPECT_NEAR(in[in.size() - 2], 2.0f, 1e-4f);

  // Arrival: the level's types written before the levels show, so the level is built from them.
  EXPECT_TRUE(scene.Node("Levels").ActiveSelf());
  const LevelManager& level = *scene.Node("LevelManager").GetComponent<LevelManager>();
  EXPECT_EQ(level.ressourceType, GetParam().ressource);
  EXPECT_EQ(level.levelType, GetParam().level);
  w.Step();
  EXPECT_TRUE(scene.Node(GetParam().terrain).ActiveSelf());
  EXPECT_EQ(scene.Node("Bag").GetComponent<PlayerBag>()->currentRessource, GetParam().ressource);
  EXPECT_TRUE(ComponentNamed(player, "NavAgent")->Enabled());
  EXPECT_TRUE(player.GetComponent<CapsuleCollider>()->IsTrigger());
  EXPECT_TRUE(scene.Node("Bag").GetComponent<PlayerBag>()->Enabled());
  EXPECT_EQ(LevelStarts(w), 1);
  EXPECT_EQ(w.store().Get("levelDisplay"), 1);

  // Out: back to 60 within 0.4 s.
  EXPECT_GT(Camera::Main()->fieldOfView, 2.0f);
  w.RunFor(0.4f);
  EXPECT_NEAR(Camera::Main()->fieldOfView, 60.0f, 1e-4f);
  EXPECT_EQ(LevelStarts(w), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Trips,
    testing::Values(Trip{"ToTheBrokenBrickLevel", &PlayerController::TeleportToBrick,
                         RessourceManager::BROKEN_BRICK, LevelManager::PRAIRIE, "Prairie"},
                    Trip{"ToTheIronOreLevel", &PlayerController::TeleportToIronOre,
                         RessourceManager::IRON_ORE, LevelManager::NEIGE, "Neige"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Trip, ASceneLoadDuringTheZoomStopsItBeforeTheArrival) {
  GameWorld w;
  MarketScene scene(w);
  PlayerController::Instance()->TeleportToIronOre();
  w.RunFor(0.2f);
  w.Load("Game");
  w.RunFor(1.0f);
  EXPECT_EQ(LevelStarts(w), 0);
  EXPECT_EQ(w.log.CountContaining(LogLevel::Error, "PlayerController"), 0);
}

}  // namespace
