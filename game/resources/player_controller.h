#pragma once
// The script on the character's node that turns contacts into game actions. Every zone is a
// trigger volume with a tag, and the tag of the other collider's node selects the action
// (checked before any script lookup):
//
//   tag                begins                      continues          ends
//   "Building"         remember, open its market   building delivery  remember, close its market
//   "EndZone"          load the scene "Game"
//   "Bridge"           remember the bridge         bridge delivery
//   "RessourceToPick"  pickup
//   "PortalBrick"      TeleportToBrick
//   "PortalIronOre"    TeleportToIronOre
//   "PortailIronLock"  show the portal market                         hide the portal market
//
// Markets open only for built buildings, by type: CASTLE the castle market, BRICK_WORKSHOP the
// brick market, IRON_WORKSHOP the iron-ore market, FORGE none. Building and bridge deliveries
// share one timer of physics-step time (`elapsed`). The script also holds the character's death,
// the trips between home and the levels and two spare spawners.

#include "game/construction/bridge.h"
#include "game/construction/building.h"
#include "game/flow/level_manager.h"
#include "game/movement/player_movement.h"
#include "game/resources/player_bag.h"
#include "game/resources/ressource_manager.h"
#include "library/mono_singleton.h"
#include "platform/scene/node_template.h"
#include "platform/ui/anim_params.h"

class Collider;

class PlayerController : public MonoSingleton<PlayerController> {
 public:
  // Thrown out by SpawnLogToPick; its root has a dynamic physics body.
  TemplateRef templateLog;
  // Thrown out by SpawnBrickToPick.
  TemplateRef templateBrick;
  // The fog burst of both spare spawners: a node with a particle effect.
  TemplateRef templateParticleFog;
  // The character's bag; enabled when the character arrives in a level.
  Ref<PlayerBag> playerBag;
  // No behaviour depends on it.
  TemplateRef templateLogToDrop;

 private:
  // The building whose zone the character entered or left last; empty at start.
  Ref<Building> currentBuilding;
  // The bridge whose zone the character entered last; empty at start.
  Ref<Bridge> currentBridge;
  // Cleared by Die; nothing reads it.
  bool isAttack = false;

 public:
  // The level manager inside the levels node: the teleport writes the level's types through it,
  // before the levels node first shows (until then LevelManager::Instance() is empty).
  Ref<LevelManager> levelManager;
  // The character's animation controller.
  Ref<AnimParams> animator;
  // The joystick movement; its `canMove` flag gates walking.
  Ref<PlayerMovement> playerMovement;
  // No behaviour depends on them.
  Ref<SceneNode> portalBrick;
  Ref<SceneNode> portalIron;
  // Roots of the home base and of the expedition levels (the levels hidden while at home).
  Ref<SceneNode> home;
  Ref<SceneNode> levels;
  // No behaviour depends on it.
  Ref<SceneNode> posStart;

 private:
  // The character has died.
  bool isDead = false;
  // Delivery timer in seconds of physics-step time, shared by every building and bridge zone.
  float elapsed = 0.0f;

 public:
  // The zone actions of the tag table above, for the contacts of the character's colliders.
  void OnContactBegin(Collider& other) override;
  void OnContactContinue(Collider& other) override;
  void OnContactEnd(Collider& other) override;

  // The trip to the broken-brick level (prairie), and to the iron-ore level (snow): the main
  // camera's field of view zooms from 60 to 2 in 0.4 s; then the level's types go into
  // `levelManager`, home hides, the levels show, the character's navigation agent is enabled and
  // its capsule becomes a trigger, the view zooms back to 60 in 0.4 s, the bag is enabled and
  // the level start is reported. Only the first trip asked for in a scene is taken: later calls
  // (a portal entered again during the zoom, the other portal, the portal's purchase) do
  // nothing until the scene is loaded again. A scene load during the zoom stops it, and the
  // arrival never comes.
  void TeleportToBrick();
  void TeleportToIronOre();
  // Loads the scene "Game" in place of the current one (bindable: the Next button).
  void TeleportToHome();

  // A piece of `ressourceType` (RessourceManager's flight piece, its collider disabled) flies
  // from the character to `targetPosition` in 0.25 s, is hidden there and removed 3 s after the
  // call.
  void SpawnResToDrop(Vec3 targetPosition, RessourceType ressourceType);
  // The same with a piece of the bag's type that keeps its collider as its template has it.
  void SpawnResToDrop(Vec3 targetPosition);
  // A fog burst (removed after 1 s) and a log thrown out at `logPosition`: an explosion force of
  // 2 with radius 200 from `logPosition` + (x, y, z), each a random 0 or 1 drawn in that order.
  void SpawnLogToPick(Vec3 logPosition);
  // A fog burst and a brick given a dynamic body, pushed by a force of 1 with radius 10 from
  // `brickPosition` (three random draws in [0, 1) are made, each 0, and leave it there).
  void SpawnBrickToPick(Vec3 brickPosition);

  // The character dies once: it stops walking, plays "death", shows the level's Next button and
  // reports the level lost. Later calls do nothing.
  void Die();
  bool IsDead() const { return isDead; }

  static void DescribeFields(FieldTableBuilder<PlayerController>& b);

 private:
  // One row of the tag table: a tag and what a contact with a node of that tag does as it
  // begins, continues and ends (null: nothing).
  using ZoneAction = void (PlayerController::*)(Collider& other);
  struct ZoneActions {
    const char* tag;
    ZoneAction begins;
    ZoneAction continues;
    ZoneAction ends;
  };
  static const ZoneActions kZones[7];

  // Runs the action in `column` of each row, in table order, whose tag `other`'s node has.
  void Dispatch(Collider& other, ZoneAction ZoneActions::*column);

  // The actions of the tag table.
  void EnterBuilding(Collider& other);
  void DeliverToBuilding(Collider& other);
  void LeaveBuilding(Collider& other);
  void EnterEndZone(Collider& other);
  void EnterBridge(Collider& other);
  void DeliverToBridge(Collider& other);
  void PickUp(Collider& other);
  void EnterPortalBrick(Collider& other);
  void EnterPortalIronOre(Collider& other);
  void EnterPortalLock(Collider& other);
  void LeavePortalLock(Collider& other);

  // `currentBuilding` = the Building on the parent of `zone`; true when it is set and built.
  bool RememberBuilding(const SceneNode& zone);
  // A piece of `type` flying from the character to `target`; with `withCollider` false its
  // collider is disabled first.
  void FlyPiece(Vec3 target, RessourceType type, bool withCollider);
  // The fog burst of the spare spawners at `at`.
  void FogBurst(Vec3 at);

  // What both trips share.
  void TeleportToLevel(RessourceType ressource, LevelManager::LevelType level);
  void ArriveInLevel(RessourceType ressource, LevelManager::LevelType level);

  // A trip was asked for in this scene; the scene's next load makes a fresh controller.
  bool teleportRequested = false;
};
