#include "game/resources/player_controller.h"

void PlayerController::Die() {
  if (isDead_) return;
  isAttack_ = false;
  isDead_ = true;
}
