#include "game/resources/player_controller.h"

#include "game/flow/level_manager.h"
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
  TeleportToLevel(RessourceManager::BROKEN_BRICK, LevelManager::PRAIRIE);
}

void PlayerController::TeleportToIronOre() {
  TeleportToLevel(RessourceManager::IRON_ORE, LevelManager::NEIGE);
}

void PlayerController::TeleportToLevel(RessourceType ressource, LevelManager::LevelType level) {
  if (!Camera::Main()) Log::Error("PlayerController: no main camera to zoom for the teleport");
  Quento::Interp(SetMainCameraFieldOfView, kRestingFieldOfView, kZoomedFieldOfView, kZoomTime, 0.0f,
                 [self = Ref<PlayerController>(this), ressource, level] {
                   if (PlayerController* player = self.Get())
                     player->ArriveInLevel(ressource, level);
                 });
}

void PlayerController::ArriveInLevel(RessourceType ressource, LevelManager::LevelType level) {
  // The level's types go in before the levels node shows: the manager's first frame reads them.
  LevelManager* manager = Use(levelManager, "PlayerController.levelManager");
  if (!manager) return;
  manager->ressourceType = ressource;
  manager->levelType = level;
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
  if (PlayerMovement* movement = Use(playerMovement, "PlayerController.playerMovement"))
    movement->canMove = false;
  if (AnimParams* anim = Use(animator, "PlayerController.animator")) anim->SetBool("death", true);
  if (LevelManager* level = LevelManager::Instance()) level->ShowBtnNext();
  isDead_ = true;
  if (QuentoAnalytics* analytics = QuentoAnalytics::Instance()) analytics->AnalyseEnd(false);
}

void PlayerController::DescribeFields(FieldTableBuilder<PlayerController>& b) {
  b.Field("templateLog", &PlayerController::templateLog)
      .Field("templateBrick", &PlayerController::templateBrick)
      .Field("templateParticleFog", &PlayerController::templateParticleFog)
      .Field("playerBag", &PlayerController::playerBag)
      .Field("animator", &PlayerController::animator)
      .Field("playerMovement", &PlayerController::playerMovement)
      .Field("levelManager", &PlayerController::levelManager)
      .Field("home", &PlayerController::home)
      .Field("levels", &PlayerController::levels);
}
