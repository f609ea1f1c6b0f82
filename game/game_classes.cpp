/*
 * Hands the UI classes and then the game's script classes to the class registry, one explicit call
 * per class. Each class is a template argument, so its header has to be included above, and a new
 * script needs both an include and a line in the list. Nothing here registers itself through
 * static objects: the order is the one written, and it takes effect when the function is called.
 */
#include "game/game_classes.h"

#include "game/combat/ennemi.h"
#include "game/combat/health_bar.h"
#include "game/combat/soldier.h"
#include "game/combat/sword_ennemi.h"
#include "game/combat/sword_soldier.h"
#include "game/construction/bridge.h"
#include "game/construction/building.h"
#include "game/construction/building_manager.h"
#include "game/construction/slot_ui.h"
#include "game/construction/soldier_portal.h"
#include "game/construction/ui_manager.h"
#include "game/flow/camera_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/load_scene.h"
#include "game/flow/quento_analytics.h"
#include "game/flow/save_manager.h"
#include "game/flow/tog_vib.h"
#include "game/movement/cam_move_rts.h"
#include "game/movement/player_movement.h"
#include "game/movement/runner_movement.h"
#include "game/movement/smooth_follow.h"
#include "game/resources/player_bag.h"
#include "game/resources/player_controller.h"
#include "game/resources/player_data.h"
#include "game/resources/player_inventory.h"
#include "game/resources/ressource_manager.h"
#include "game/resources/ressource_to_farm.h"
#include "game/resources/ressource_to_pick.h"
#include "game/resources/sword.h"
#include "game/resources/tree.h"
#include "platform/scene/class_info.h"
#include "platform/ui/ui_classes.h"

void RegisterGameClasses() {
  // The platform's UI classes go in ahead of the game scripts, some of which hold references to UI
  // types, as TogVib does with its UiImage.
  RegisterUiClasses();
  ClassRegistry::Register<LoadScene>();
  ClassRegistry::Register<GameManager>();
  ClassRegistry::Register<CameraManager>();
  ClassRegistry::Register<UIManager>();
  ClassRegistry::Register<RessourceManager>();
  ClassRegistry::Register<PlayerInventory>();
  ClassRegistry::Register<PlayerData>();
  ClassRegistry::Register<PlayerController>();
  ClassRegistry::Register<PlayerBag>();
  ClassRegistry::Register<QuentoAnalytics>();
  // Registration works on the type alone and creates no instance here. The fields and operations a
  // class exposes are listed in its own DescribeFields, so renaming one is done there and not in
  // this list.
  ClassRegistry::Register<TogVib>();
  ClassRegistry::Register<SaveManager>();
  ClassRegistry::Register<PlayerMovement>();
  ClassRegistry::Register<RunnerMovement>();
  ClassRegistry::Register<SmoothFollow>();
  ClassRegistry::Register<CamMoveRTS>();
  ClassRegistry::Register<Bridge>();
  ClassRegistry::Register<SoldierPortal>();
  ClassRegistry::Register<BuildingManager>();
  ClassRegistry::Register<Building>();
  ClassRegistry::Register<SlotUI>();
  ClassRegistry::Register<RessourceToFarm>();
  ClassRegistry::Register<RessourceToPick>();
  ClassRegistry::Register<Sword>();
  ClassRegistry::Register<Tree>();
  ClassRegistry::Register<Ennemi>();
  ClassRegistry::Register<SwordEnnemi>();
  ClassRegistry::Register<HealthBar>();
  ClassRegistry::Register<Soldier>();
  ClassRegistry::Register<SwordSoldier>();
  ClassRegistry::Register<LevelManager>();
}
