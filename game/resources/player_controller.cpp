#include "game/resources/player_controller.h"

#include "game/flow/level_manager.h"
#include "game/flow/quento_analytics.h"
#include "platform/scene/scene_node.h"
#include "platform/services/haptic_feedback.h"

void PlayerController::Die() {
  if (isDead_) return;
  isAttack_ = false;
  HapticFeedback::Failure();
  if (PlayerMovement* movement = Use(playerMovement, "PlayerController.playerMovement"))
    movement->canMove = false;
  if (AnimParams* anim = Use(animator, "PlayerController.animator")) anim->SetBool("death", true);
  if (LevelManager* level = LevelManager::Instance()) level->ShowBtnNext();
  isDead_ = true;
  if (QuentoAnalytics* analytics = QuentoAnalytics::Instance()) analytics->AnalyseEnd(false);
}

void PlayerController::DescribeFields(FieldTableBuilder<PlayerController>& b) {
  b.Field("animator", &PlayerController::animator)
      .Field("playerMovement", &PlayerController::playerMovement);
}
