#pragma once
// The script on the character's node that turns contacts into game actions, and holds the
// character's death.

#include "library/mono_singleton.h"

class PlayerController : public MonoSingleton<PlayerController> {
 public:
  // The character dies once: later calls do nothing.
  void Die();
  bool IsDead() const { return isDead_; }

 private:
  bool isAttack_ = false;
  bool isDead_ = false;
};
