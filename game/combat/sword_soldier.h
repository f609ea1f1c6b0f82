#pragma once
// The weapon of a soldier: while an enemy's body stays in its trigger volume it deals 2 damage,
// at once and then at most every 0.4 s, and nothing once its wielder can no longer act.

#include "game/combat/soldier.h"
#include "platform/scene/script.h"

class SwordSoldier : public Script {
 public:
  // The weapon is cooling down.
  bool isAttacking = false;
  // The soldier that wields it.
  Ref<Soldier> soldier;

  void OnContactContinue(Collider& other) override;

  static void DescribeFields(FieldTableBuilder<SwordSoldier>& b);
};
