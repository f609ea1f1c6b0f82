#pragma once
// The script on the character's node that turns contacts into game actions, and holds the
// character's death.

#include "game/movement/player_movement.h"
#include "library/mono_singleton.h"
#include "platform/ui/anim_params.h"

class PlayerController : public MonoSingleton<PlayerController> {
 public:
  // The character's animation controller.
  Ref<AnimParams> animator;
  // The joystick movement; its `canMove` flag gates walking.
  Ref<PlayerMovement> playerMovement;

  // The character dies once: it stops walking, plays "death", shows the level's Next button and
  // reports the level lost. Later calls do nothing.
  void Die();
  bool IsDead() const { return isDead_; }

  static void DescribeFields(FieldTableBuilder<PlayerController>& b);

 private:
  bool isAttack_ = false;
  bool isDead_ = false;
};
