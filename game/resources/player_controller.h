#pragma once
// The script on the character's node that turns contacts into game actions, holds the
// character's death and takes it from the home base to an expedition level.

#include "game/flow/level_manager.h"
#include "game/movement/player_movement.h"
#include "game/resources/player_bag.h"
#include "library/mono_singleton.h"
#include "platform/scene/node_template.h"
#include "platform/ui/anim_params.h"

class PlayerController : public MonoSingleton<PlayerController> {
 public:
  // The log thrown out by the spare log spawner (its root has a dynamic body), the brick thrown
  // out by the spare brick spawner, and the fog burst of both (a node with a particle effect).
  TemplateRef templateLog;
  TemplateRef templateBrick;
  TemplateRef templateParticleFog;
  // The character's bag; enabled when the character arrives in a level.
  Ref<PlayerBag> playerBag;
  // The character's animation controller.
  Ref<AnimParams> animator;
  // The joystick movement; its `canMove` flag gates walking.
  Ref<PlayerMovement> playerMovement;
  // The level manager inside the levels node: the teleport writes the level's types through it,
  // before the levels node first shows (until then LevelManager::Instance() is empty).
  Ref<LevelManager> levelManager;

  // Roots of the home base and of the expedition levels (the levels hidden while at home).
  Ref<SceneNode> home;
  Ref<SceneNode> levels;

  // The trip to the broken-brick level, and to the iron-ore level: the main camera's field of
  // view zooms from 60 to 2 in 0.4 s; then home hides, the levels show, the character's
  // navigation agent is enabled and its capsule becomes a trigger, the view zooms back to 60 in
  // 0.4 s, the bag is enabled and the level start is reported. A scene load during the zoom
  // stops it, and the arrival never comes.
  void TeleportToBrick();
  void TeleportToIronOre();

  // The character dies once: it stops walking, plays "death", shows the level's Next button and
  // reports the level lost. Later calls do nothing.
  void Die();
  bool IsDead() const { return isDead_; }

  static void DescribeFields(FieldTableBuilder<PlayerController>& b);

 private:
  // What both trips share.
  void TeleportToLevel(RessourceType ressource, LevelManager::LevelType level);
  void ArriveInLevel(RessourceType ressource, LevelManager::LevelType level);

  bool isAttack_ = false;
  bool isDead_ = false;
};
