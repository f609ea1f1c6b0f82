#pragma once
// Fixture scenes of harvesting: the character with its bag and its sword as the game scene holds
// it, farmable piles and stones with their layers and pieces, and a character that walks up to
// them as a player does, one frame of 1/60 s at a time.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/resources/player_bag.h"
#include "game/resources/ressource_to_farm.h"
#include "game/resources/sword.h"
#include "platform/physics/collider.h"
#include "platform/ui/anim_params.h"
#include "tests/game/support/game_world.h"

// A pile: layers Layer0 (top) .. of pieces "<name>.L<k>.<i>" (solid boxes 0.35), then Base.
struct PileLayout {
  int layers = 4;
  int piecesPerLayer = 4;
  int life = 5;
  int stepIndex = 0;
  const char* type = "BROKEN_BRICK";
};

// The JSON of a pile "name" at `at`: tag "Ressource", RessourceToFarm and its box trigger
// (2.4, 2, 2.4) centred (0, 1, 0).
std::string PileJson(const std::string& name, Vec3 at, const PileLayout& layout = {});
// The JSON of a stone "name" at `at`: tag "Ressource", RessourceToFarm (IRON_ORE, `life`), box
// trigger (1.6, 1.4, 1.6) and `pieces` pieces "<name>.<i>" (solid boxes 0.4) as its children.
std::string StoneJson(const std::string& name, Vec3 at, int life, int pieces = 6);
// The text of a fixture scene: the HUD, the character at `playerAt` facing +Z and these nodes
// (JSON objects, comma separated).
std::string HarvestSceneText(const std::string& nodes, Vec3 playerAt = {0, 0, 0});

// The JSON of an enemy "name" at `at`: tag "Ennemi", capsule trigger r 1 h 2, kinematic body.
std::string EnnemiJson(const std::string& name, Vec3 at);

class Harvest : public ::testing::Test {
 protected:
  Harvest();
  ~Harvest() override;

  // Loads the HUD, the character at `playerAt` facing +Z and these nodes (JSON objects, comma
  // separated); fails the test on a load error.
  void Build(const std::string& nodes, Vec3 playerAt = {0, 0, 0});

  // One frame, recording what a player sees happen in it.
  void Step();
  void RunFor(float seconds);
  // Walks the character (speed 6, straight) to `to`, frame by frame.
  void WalkTo(Vec3 to);
  // Walks up to the node `name` until the sword is well inside it, stays `stay` seconds, then
  // walks back out to where it came from (4 units in front of the node).
  void ChopAt(const std::string& name, float stay = 0.5f);

  // The node of that name; a missing one fails the test (an exception gtest reports).
  SceneNode& NodeNamed(const std::string& name);
  RessourceToFarm& Farm(const std::string& name);
  // Pieces released so far (loose, tagged "RessourceToPick"), in the order they were released.
  const std::vector<std::string>& Released() const { return released_; }
  // Game times of the "attack" triggers of the character so far.
  std::vector<double> Attacks() const;
  // Hit effects spawned so far.
  int Poofs() const { return static_cast<int>(poofs_.size()); }
  // Heavy pulses given so far.
  int Heavies() const { return heavies_; }
  double Now() const;

  GameWorld world;
  SceneNode* player = nullptr;
  Sword* sword = nullptr;
  AnimParams* model = nullptr;
  PlayerBag* bag = nullptr;

 private:
  void Record();

  std::vector<std::string> released_;
  std::vector<std::uint64_t> poofs_;
  int heavies_ = 0;
};
