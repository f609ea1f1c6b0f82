#pragma once
// The home base's HUD with its four market panels, as a small scene for the game's tests.
//
// Managers: UIManager (every field set: canvas HUD, the five count labels, the floating text
// Prefabs/UI/EarnText, the panels and their labels), PlayerInventory, QuentoAnalytics. Main
// Camera: field of view 60. Player: PlayerController (bag, home, levels), PlayerData, a solid
// capsule, a disabled NavAgent; child Bag with a disabled PlayerBag. Home holds PortalIron
// (tag "PortailIronLock"; child 0 Ring, child 1 LockGroup with child 0 Base and child 1 Lock);
// Levels is hidden. HUD holds the labels Count0..Count4 and the hidden panels MarketBricks
// (BrickAmount, button BuyBricks), MarketIronOre (IronOreAmount, button BuyIron), MarketPortal
// (button BuyPortal with PortalIron for argument) and MarketCastle (AdditionerActual,
// AdditionerNext, button BuyBonus), side by side in the upper half of the screen.
//
// With buildings, the managers also hold a RessourceManager (the icons of HomeAssets) and a
// BuildingManager listing them in order, with PortalIron for its portal; the buildings are roots
// of the scene (building_chain.h), and the world reads a HomeAssets folder.

#include <string>

#include "game/construction/ui_manager.h"
#include "game/resources/player_inventory.h"
#include "tests/game/support/building_chain.h"
#include "tests/game/support/game_world.h"

struct MarketSceneOptions {
  bool portalLock = true;                    // PortalIron's LockGroup has its Lock (child 1)
  std::vector<BuildingSpec> buildings = {};  // the chain, in build order; none by default
};

// The scene text.
std::string MarketSceneText(const MarketSceneOptions& options = {});

class MarketScene {
 public:
  // Loads the scene into `world` and runs its first frame (the inventory and the player data
  // read the store then).
  explicit MarketScene(GameWorld& world, const MarketSceneOptions& options = {});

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
