#pragma once
// The home base's HUD with its four market panels, as a small scene for the game's tests.
//
// Managers: UIManager (every field set: canvas HUD, the five count labels, the floating text
// Prefabs/UI/EarnText, the panels and their labels), PlayerInventory, QuentoAnalytics. Main
// Camera: field of view 60. Player at (14, 0, 0): PlayerController (bag, animator, home, levels,
// level manager), PlayerData (life 100, the HUD's LifeBar), PlayerMovement (speed 6, the HUD's
// Joystick), a solid capsule (r 0.4, h 1.8, centre
// (0, 0.9, 0)) on a kinematic body, a disabled NavAgent; child 0 Model (AnimParams), child 1 Bag
// with a disabled PlayerBag and its stacks Stack0 .. Stack4 (Stack0 and Stack3 with 5 hidden
// visuals "Visual<t>.<i>"). Home holds PortalBrick at (10, 0, -8) and PortalIron at (10, 0, 8) (tag
// "PortailIronLock"; child 0 Ring, child 1 LockGroup with child 0 Base and child 1 Lock), each with
// a box trigger 2 x 2.5 x 2; Levels is hidden. HUD holds the labels Count0..Count4, LifeBar, the
// hidden panels MarketBricks (BrickAmount, button BuyBricks), MarketIronOre (IronOreAmount, button
// BuyIron), MarketPortal (button BuyPortal with PortalIron for argument) and MarketCastle
// (AdditionerActual, AdditionerNext, button BuyBonus), side by side in the upper half of the
// screen, and the hidden BtnNext (button PlayerController.TeleportToHome) at the screen's centre.

#include <filesystem>
#include <optional>
#include <string>

#include "game/construction/ui_manager.h"
#include "game/resources/player_inventory.h"
#include "tests/game/support/game_world.h"

struct MarketSceneOptions {
  bool portalLock = true;  // PortalIron's LockGroup has its Lock (child 1)
  // The zones of a whole trip, which name templates of MarketAssets (load them in a MarketGame):
  // - Managers: RessourceManager (flight pieces Prefabs/Pieces/<type>, sources
  //   Prefabs/Sources/Pile and Stone), BuildingManager (the four buildings, PortalIron);
  // - Home: Castle (CASTLE, BROKEN_BRICK 60) at (-8, 0, -9), BrickWorkshop (BRICK_WORKSHOP,
  //   BROKEN_BRICK 150) at (-8, 0, -3), IronWorkshop (IRON_WORKSHOP, BRICK 40) at (-8, 0, 3), Forge
  //   (FORGE, IRON 30) at (-8, 0, 9), each with Foundation (its Slots), Model, Title, Poof and its
  //   delivery zone "<name>Zone" (tag "Building", box trigger 3 x 2 x 3 centred 4 units
  //   towards +X); only the castle's foundation is shown by the scene;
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

// A fresh folder of the assets the scene names (removed with it): Scenes/Game.json holding
// `sceneText`, the floating text, the building slot, the flight pieces (mesh and box trigger 0.3)
// BrokenBrick, Brick, Stone, IronOre and Iron under Prefabs/Pieces, the log (with a dynamic
// body), the fog burst and the sources Pile and Stone.
class MarketAssets {
 public:
  explicit MarketAssets(const std::string& sceneText);
  ~MarketAssets();
  MarketAssets(const MarketAssets&) = delete;
  MarketAssets& operator=(const MarketAssets&) = delete;

  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// The market scene with its zones (`zones` is set) as the one scene "Game" of a game world on
// MarketAssets: loading "Game" again (the end zone, the trip home) builds it afresh, the store
// kept. The store can be set before Load.
class MarketGame {
 public:
  explicit MarketGame(MarketSceneOptions options = {});

  // Loads "Game" and runs its first frame.
  void Load();

  MarketAssets assets;
  GameWorld world;
  std::optional<MarketScene> scene;  // once loaded
};
