#include "game/resources/player_controller.h"

#include "game/flow/quento_analytics.h"
#include "platform/services/haptic_feedback.h"

void PlayerController::Die() {
  if (isDead_) return;
  isAttack_ = false;
  HapticFeedback::Failure();
  isDead_ = true;
  if (QuentoAnalytics* analytics = QuentoAnalytics::Instance()) analytics->AnalyseEnd(false);
}
