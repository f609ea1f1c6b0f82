#pragma once
// The weapon of an enemy: while the character or a soldier stays in its trigger volume it deals
// 3 damage to the character or 20 to the soldier, at most once a second whoever it hurt last
// (one cool-down for both), and nothing once its wielder is dead.

#include "game/combat/ennemi.h"
#include "platform/scene/script.h"

class SwordEnnemi : public Script {
 public:
  // The weapon is cooling down.
  bool isAttacking = false;
  // The enemy that wields it.
  Ref<Ennemi> ennemi;

  void OnContactContinue(Collider& other) override;

  static void DescribeFields(FieldTableBuilder<SwordEnnemi>& b);
};
