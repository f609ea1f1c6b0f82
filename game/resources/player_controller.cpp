#include "game/resources/player_controller.h"

#include "game/flow/quento_analytics.h"
#include "library/quento.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene_node.h"
#include "platform/services/haptic_feedback.h"
#include "platform/ui/camera.h"

using QuentoUtilities::Quento;

namespace {

constexpr float kRestingFieldOfView = 60.0f;
constexpr float kZoomedFieldOfView = 2.0f;
constexpr float kZoomTime = 0.4f;  // seconds, each way

void SetMainCameraFieldOfView(float degrees) {
  if (Camera* camera = Camera::Main()) camera->SetFieldOfView(degrees);
}

// The character's navigation agent, found by its class name: the game does not read the
// navigation part of the platform, and only switches the agent on.
Component* NavAgentOn(const SceneNode& node) {
  for (const auto& c : node.Components())
    if (!c->MarkedForRemoval() && c->Class().name == "NavAgent") return c.get();
  return nullptr;
}

}  // namespace

void PlayerController::TeleportToBrick() {
  // The level manager's resource type BROKEN_BRICK and level type PRAIRIE come with it.
  TeleportToLevel();
}

void PlayerController::TeleportToIronOre() {
  // The level manager's resource type IRON_ORE and level type NEIGE come with it.
  TeleportToLevel();
}

void PlayerController::TeleportToLevel() {
  if (!Camera::Main()) Log::Error("PlayerController: no main camera to zoom for the teleport");
  Quento::Interp(SetMainCameraFieldOfView, kRestingFieldOfView, kZoomedFieldOfView, kZoomTime, 0.0f,
                 [self = Ref<PlayerController>(this)] {
                   if (PlayerController* player = self.Get()) player->ArriveInLevel();
                 });
}

void PlayerController::ArriveInLevel() {
  // The writes of the level's resource and level types into the level manager, first, come
  // with the level manager.
  SceneNode* homeNode = Use(home, "PlayerController.home");
  if (!homeNode) return;
  homeNode->SetActive(false);
  SceneNode* levelsNode = Use(levels, "PlayerController.levels");
  if (!levelsNode) return;
  levelsNode->SetActive(true);
  if (Component* agent = NavAgentOn(Node()))
    agent->SetEnabled(true);
  else
    Log::Error("PlayerController: the character \"" + Node().Name() + "\" has no NavAgent");
  if (CapsuleCollider* capsule = Node().GetComponent<CapsuleCollider>())
    capsule->SetTrigger(true);
  else
    Log::Error("PlayerController: the character \"" + Node().Name() + "\" has no capsule collider");
  Quento::Interp(SetMainCameraFieldOfView, kZoomedFieldOfView, kRestingFieldOfView, kZoomTime);
  PlayerBag* bag = Use(playerBag, "PlayerController.playerBag");
  if (!bag) return;
  bag->SetEnabled(true);
  if (QuentoAnalytics* analytics = QuentoAnalytics::Instance()) analytics->AnalyseStart();
}

void PlayerController::Die() {
  if (isDead_) return;
  isAttack_ = false;
  HapticFeedback::Failure();
  if (AnimParams* anim = Use(animator, "PlayerController.animator")) anim->SetBool("death", true);
  isDead_ = true;
  if (QuentoAnalytics* analytics = QuentoAnalytics::Instance()) analytics->AnalyseEnd(false);
}

void PlayerController::DescribeFields(FieldTableBuilder<PlayerController>& b) {
  b.Field("playerBag", &PlayerController::playerBag)
      .Field("animator", &PlayerController::animator)
      .Field("home", &PlayerController::home)
      .Field("levels", &PlayerController::levels);
}
