#include "game/resources/player_controller.h"

#include "game/flow/quento_analytics.h"
#include "platform/scene/scene_node.h"
#include "platform/services/haptic_feedback.h"

void PlayerController::Die() {
  if (isDead_) return;
  isAttack_ = false;
  HapticFeedback::Failure();
  if (AnimParams* anim = Use(animator, "PlayerController.animator")) anim->SetBool("death", true);
  isDead_ = true;
  if (QuentoAnalytics* analytics = QuentoAnalytics::Instance()) analytics->AnalyseEnd(false);
}

void PlayerController::DescribeFields(FieldTableBuilder<PlayerController>& b) {
  b.Field("animator", &PlayerController::animator);
}
