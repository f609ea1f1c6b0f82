#pragma once
// The home base's HUD with its four market panels, as a small scene for the game's tests.
//
// Managers: UIManager (every field set: canvas HUD, the five count labels, the floating text
// Prefabs/UI/EarnText, the panels and their labels), PlayerInventory, QuentoAnalytics. Main
// Camera: field of view 60. Player at (14, 0, 0): PlayerController (bag, animator, movement, home,
// levels, level manager), PlayerData (life 100, the HUD's LifeBar), PlayerMovement (speed 6, the
// HUD's Joystick), a solid capsule (r 0.4, h 1.8, centre (0, 0.9, 0)) on a kinematic body, a
// disabled NavAgent; child 0 Model (AnimParams), child 1 Bag with a disabled PlayerBag and its
// stacks Stack0 .. Stack4 (Stack0 and Stack3 with 5 hidden visuals "Visual<t>.<i>"). Home holds
// PortalBrick at (10, 0, -8) and PortalIron at (10, 0, 8) (tag "PortailIronLock"; child 0 Ring,
// child 1 LockGroup with child 0 Base and child 1 Lock), each with a box trigger 2 x 2.5 x 2;
// Levels is hidden. HUD holds the labels Count0..Count4, Joystick, LifeBar, the hidden panels
// MarketBricks (BrickAmount, button BuyBricks), MarketIronOre (IronOreAmount, button BuyIron),
// MarketPortal (button BuyPortal with PortalIron for argument) and MarketCastle
// (AdditionerActual, AdditionerNext, button BuyBonus), side by side in the upper half of the
// screen, and the hidden BtnNext (button PlayerController.TeleportToHome) at the screen's centre.
//
// With buildings, the managers also hold a RessourceManager (RessourceCatalogue) and a
// BuildingManager listing them in order, with PortalIron for its portal; the buildings are in
// Home (building_chain.h), and the world reads a HomeAssets folder.

#include <optional>
#include <string>
#include <vector>

#include "game/construction/ui_manager.h"
#include "game/resources/player_inventory.h"
#include "tests/game/support/building_chain.h"
#include "tests/game/support/game_world.h"

struct MarketSceneOptions {
  bool portalLock = true;                    // PortalIron's LockGroup has its Lock (child 1)
  std::vector<BuildingSpec> buildings = {};  // the chain, in build order; none by default
  // The zones of a whole trip (load them in a MarketGame):
  // - the home's chain when `buildings` is empty: Building0 (CASTLE, BROKEN_BRICK 60) at
  //   (-8, 0, -9), Building1 (BRICK_WORKSHOP, BROKEN_BRICK 150) at (-8, 0, -3), Building2
  //   (IRON_WORKSHOP, BRICK 40) at (-8, 0, 3) and Building3 (FORGE, IRON 30) at (-8, 0, 9);
  // - Levels: BridgeL at (-3, 0, -6) (tag "Bridge", requirement 20, box trigger 3 x 2 x 3
  //   centred (4.5, 1, 0), no bricks, its label BridgeNeeded two levels below LabelPanel) and
  //   EndZone at (10, 0, 4) (box trigger 2 x 2 x 2);
  // - the controller's other fields: templateLog and templateLogToDrop Prefabs/Pieces/Log,
  //   templateBrick Prefabs/Pieces/Brick, templateParticleFog Prefabs/FX/Fog, portalBrick,
  //   portalIron, posStart the Player.
  bool zones = false;
  // Components added to the Player (JSON objects, comma separated).
  std::string playerComponents = {};
  // Root nodes added to the scene (JSON objects, comma separated): loose pieces.
  std::string roots = {};
};

// The scene text.
std::string MarketSceneText(const MarketSceneOptions& options = {});

// A loose piece "name" at `at` as a sword hit leaves it: tag "RessourceToPick", RessourceToPick
// of `type` (its JSON value, "\"IRON_ORE\"" or "2"), `colliders` box triggers 0.3.
std::string PieceJson(const std::string& name, const std::string& type, Vec3 at, int colliders = 1);

class MarketScene {
 public:
  // Loads the scene into `world` and runs its first frame (the inventory and the player data
  // read the store then).
  explicit MarketScene(GameWorld& world, const MarketSceneOptions& options = {});
  // Loads the scene `name` of the world's build list and runs its first frame.
  MarketScene(GameWorld& world, const char* name);

  SceneNode& Node(const char* name) const;
  TextLabel& Label(const char* name) const;
  UIManager& ui() const { return *UIManager::Instance(); }
  PlayerInventory& inventory() const { return *PlayerInventory::Instance(); }
  // Quantity at inventory position `position` (0 BROKEN_BRICK, 1 BRICK, 2 IRON_ORE, 3 IRON).
  int Quantity(std::size_t position) const;

  // Presses the button on the node `name` through the input and runs the frame that takes it.
  void Press(const char* name);

 private:
  GameWorld& world_;
};

// The market scene with its zones (`zones` is set) as the one scene "Game" of a game world on
// HomeAssets, with the log (a dynamic body) and the fog burst beside them: loading "Game" again
// (the end zone, the trip home) builds it afresh, the store kept. The store can be set before
// Load.
class MarketGame {
 public:
  explicit MarketGame(MarketSceneOptions options = {});

  // Loads "Game" and runs its first frame.
  void Load();

  HomeAssets assets;
  GameWorld world;
  std::optional<MarketScene> scene;  // once loaded
};
