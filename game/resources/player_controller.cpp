#include "game/resources/player_controller.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "game/combat/tagged_script.h"
#include "game/construction/ui_manager.h"
#include "game/flow/quento_analytics.h"
#include "game/resources/player_data.h"
#include "game/resources/player_inventory.h"
#include "game/resources/ressource_to_pick.h"
#include "game/resources/saturated_count.h"
#include "library/quento.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_node.h"
#include "platform/services/haptic_feedback.h"
#include "platform/ui/camera.h"
#include "platform/ui/particle_effect.h"

using QuentoUtilities::Quento;

namespace {

constexpr const char* kGameScene = "Game";

constexpr float kRestingFieldOfView = 60.0f;
constexpr float kZoomedFieldOfView = 2.0f;
constexpr float kZoomTime = 0.4f;  // seconds, each way

// The delivery timer, in single precision as the deliveries count it. A building takes a unit
// whenever the timer reaches 0.015 s. A bridge waits for 0.05 s but wraps at 0.1 s, so a timer
// between the two delivers at every step until it wraps: with steps of 0.02 s, four steps in
// five deliver.
constexpr float kBuildingStep = 0.015f;
constexpr float kBridgeWait = 0.05f;
constexpr float kBridgeWrap = 0.1f;

constexpr float kPickupFlight = 0.3f;  // seconds, a piece flying to the character
constexpr float kDropFlight = 0.25f;   // seconds, a piece flying into a zone
constexpr float kDropLifetime = 3.0f;  // seconds from its spawn to its removal
constexpr float kFogLifetime = 1.0f;   // seconds

void SetMainCameraFieldOfView(float degrees) {
  if (Camera* camera = Camera::Main()) camera->SetFieldOfView(degrees);
}

// Units that one piece of `type` gives before the harvest bonus.
std::int64_t PickupBase(RessourceType type) {
  if (type == RessourceManager::BROKEN_BRICK) return 3;
  if (type == RessourceManager::IRON_ORE) return 18;
  return 0;
}

}  // namespace

const PlayerController::ZoneActions PlayerController::kZones[7] = {
    {"Building", &PlayerController::EnterBuilding, &PlayerController::DeliverToBuilding,
     &PlayerController::LeaveBuilding},
    {"EndZone", &PlayerController::EnterEndZone, nullptr, nullptr},
    {"Bridge", &PlayerController::EnterBridge, &PlayerController::DeliverToBridge, nullptr},
    {"RessourceToPick", &PlayerController::PickUp, nullptr, nullptr},
    {"PortalBrick", &PlayerController::EnterPortalBrick, nullptr, nullptr},
    {"PortalIronOre", &PlayerController::EnterPortalIronOre, nullptr, nullptr},
    {"PortailIronLock", &PlayerController::EnterPortalLock, nullptr,
     &PlayerController::LeavePortalLock},
};

void PlayerController::OnContactBegin(Collider& other) {
  Dispatch(other, &ZoneActions::begins);
}

void PlayerController::OnContactContinue(Collider& other) {
  Dispatch(other, &ZoneActions::continues);
}

void PlayerController::OnContactEnd(Collider& other) {
  Dispatch(other, &ZoneActions::ends);
}

void PlayerController::Dispatch(Collider& other, ZoneAction ZoneActions::*column) {
  // Every row is tested in turn, each on its own: a node has one tag, so one row acts at most.
  for (const ZoneActions& row : kZones)
    if (row.*column && other.Node().CompareTag(row.tag)) (this->*(row.*column))(other);
}

// ---- Buildings and their markets ----

bool PlayerController::RememberBuilding(const SceneNode& zone) {
  SceneNode* parent = zone.Parent();
  Building* building = parent ? parent->GetComponent<Building>() : nullptr;
  currentBuilding = building;
  if (!building)
    Log::Error("PlayerController: zone \"" + zone.Name() +
               "\" is tagged \"Building\" but its parent has no Building");
  return building && building->isBuild;
}

void PlayerController::EnterBuilding(Collider& other) {
  if (!RememberBuilding(other.Node())) return;
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  switch (currentBuilding.Get()->buildingType) {
    case Building::CASTLE:
      ui->ShowMarketCastle();
      break;
    case Building::IRON_WORKSHOP:
      ui->ShowMarketIronOreUI();
      break;
    case Building::BRICK_WORKSHOP:
      ui->ShowMarketBrickUI();
      break;
    case Building::FORGE:
      break;
  }
}

void PlayerController::LeaveBuilding(Collider& other) {
  if (!RememberBuilding(other.Node())) return;
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  switch (currentBuilding.Get()->buildingType) {
    case Building::CASTLE:
      ui->HideMarketCastle();
      break;
    case Building::IRON_WORKSHOP:
      ui->HideMarketIronOreUI();
      break;
    case Building::BRICK_WORKSHOP:
      ui->HideMarketBrickUI();
      break;
    case Building::FORGE:
      break;
  }
}

void PlayerController::DeliverToBuilding(Collider& other) {
  elapsed += Time::DeltaTime();
  if (elapsed < kBuildingStep) return;
  elapsed = std::fmod(elapsed, kBuildingStep);
  Building* building = Use(currentBuilding, "PlayerController.currentBuilding");
  if (!building || !building->AddRessource()) return;
  // A unit was taken, so the building has its first requirement.
  SpawnResToDrop(other.Node().Position(), building->ressourcesNeededs.front().idRessource);
  HapticFeedback::Heavy();
}

// ---- Bridges ----

void PlayerController::EnterBridge(Collider& other) {
  currentBridge = ScriptOnTagged<Bridge>(other.Node(), "PlayerController", "Bridge");
}

void PlayerController::DeliverToBridge(Collider& other) {
  elapsed += Time::DeltaTime();
  if (elapsed < kBridgeWait) return;
  elapsed = std::fmod(elapsed, kBridgeWrap);
  // The stock decides, not the bag: a bridge can be fed from units gathered on earlier trips,
  // and the bag's count then goes below zero.
  PlayerBag* bag = Use(playerBag, "PlayerController.playerBag");
  if (!bag) return;
  PlayerInventory* inventory = PlayerInventory::Instance();
  if (!inventory) return;
  RessourceItem* stock = inventory->Find(bag->currentRessource);
  if (!stock || stock->quantity < 1) return;
  Bridge* bridge = Use(currentBridge, "PlayerController.currentBridge");
  if (!bridge || bridge->isBuild) return;
  SpawnResToDrop(other.Node().Position());
  HapticFeedback::Heavy();
  bridge->AddRessource();
  bag->RemoveRes();
  stock->quantity = SaturatedCount(std::int64_t{stock->quantity} - 1);
  inventory->UpdateUIText(false);
}

// ---- Pickups ----

void PlayerController::PickUp(Collider& other) {
  SceneNode& piece = other.Node();
  const RessourceToPick* pick =
      ScriptOnTagged<RessourceToPick>(piece, "PlayerController", "RessourceToPick");
  if (!pick) return;
  const RessourceType type = pick->ressourceType;
  // Every collider of the piece goes off, so that no other report of it, in this step or a
  // later one, picks it up again.
  for (Collider* collider : piece.GetComponents<Collider>()) collider->SetEnabled(false);
  Quento::Position(&piece, Node().Position(), kPickupFlight, 0.0f,
                   [flying = Ref<SceneNode>(&piece)] {
                     if (SceneNode* node = flying.Get()) node->GetEngine().Destroy(*node);
                   });
  HapticFeedback::Heavy();

  // The bag gets base + a additions (base alone for a bonus a <= 0), each of a + 1 pieces; the
  // inventory gets base + a. Made at once: nothing looks at the bag between the additions.
  const std::int64_t base = PickupBase(type);
  PlayerData* data = PlayerData::Instance();
  const std::int64_t bonus = data && data->additioner > 0 ? data->additioner : 0;
  const std::int64_t gained = base + bonus;
  if (gained > 0) {
    PlayerBag* bag = Use(playerBag, "PlayerController.playerBag");
    if (!bag) return;
    bag->AddResTimes(gained);
  }
  if (!data) return;
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  ui->DisplayEarn();

  PlayerInventory* inventory = PlayerInventory::Instance();
  if (!inventory) return;
  // A type the inventory does not hold (only scene content makes such a piece) gains nothing.
  RessourceItem* item = inventory->Find(type);
  if (!item) return;
  item->quantity = SaturatedCount(item->quantity + gained);
  inventory->UpdateUIText(false);
}

// ---- Pieces flying into zones, and the spare spawners ----

void PlayerController::SpawnResToDrop(Vec3 targetPosition, RessourceType ressourceType) {
  FlyPiece(targetPosition, ressourceType, /*withCollider=*/false);
}

void PlayerController::SpawnResToDrop(Vec3 targetPosition) {
  PlayerBag* bag = Use(playerBag, "PlayerController.playerBag");
  if (!bag) return;
  FlyPiece(targetPosition, bag->currentRessource, /*withCollider=*/true);
}

void PlayerController::FlyPiece(Vec3 target, RessourceType type, bool withCollider) {
  RessourceManager* manager = RessourceManager::Instance();
  if (!manager) return;
  const Ressource* entry = manager->Entry(type);
  if (!entry) return;
  const std::string field =
      "RessourceManager.ressources[" + std::to_string(static_cast<int>(type)) + "].templateObject";
  SceneNode* piece = Instantiate(entry->templateObject, Node().Position(), field.c_str());
  if (!piece) return;
  if (!withCollider)
    if (Collider* collider = piece->GetComponentInChildren<Collider>()) collider->SetEnabled(false);
  Quento::Position(piece, target, kDropFlight, 0.0f, [flying = Ref<SceneNode>(piece)] {
    if (SceneNode* node = flying.Get()) node->SetActive(false);
  });
  piece->GetEngine().Destroy(*piece, kDropLifetime);
}

void PlayerController::FogBurst(Vec3 at) {
  SceneNode* fog = Instantiate(templateParticleFog, at, "PlayerController.templateParticleFog");
  if (!fog) return;
  ParticleEffect::PlayOn(*fog);
  fog->GetEngine().Destroy(*fog, kFogLifetime);
}

void PlayerController::SpawnLogToPick(Vec3 logPosition) {
  FogBurst(logPosition);
  SceneNode* log = Instantiate(templateLog, logPosition, "PlayerController.templateLog");
  if (!log) return;
  Rigidbody* body = log->GetComponent<Rigidbody>();
  if (!body) {
    Log::Error("PlayerController.templateLog \"" + templateLog.Path() +
               "\" has no Rigidbody on its root");
    return;
  }
  // Drawn one by one: the order of the draws is x, y, z.
  const int x = Random::Range(0, 2);
  const int y = Random::Range(0, 2);
  const int z = Random::Range(0, 2);
  const Vec3 offset(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
  body->AddExplosionForce(2.0f, logPosition + offset, 200.0f);
}

void PlayerController::SpawnBrickToPick(Vec3 brickPosition) {
  FogBurst(brickPosition);
  SceneNode* brick = Instantiate(templateBrick, brickPosition, "PlayerController.templateBrick");
  if (!brick) return;
  Rigidbody& body = brick->AddComponent<Rigidbody>();
  // Three draws in [0, 1): each is 0, so the push starts at the brick itself (straight up).
  for (int axis = 0; axis < 3; ++axis) Random::Range(0, 1);
  body.AddExplosionForce(1.0f, brickPosition, 10.0f);
}

// ---- Trips ----

void PlayerController::EnterPortalBrick(Collider& /*other*/) {
  TeleportToBrick();
}

void PlayerController::EnterPortalIronOre(Collider& /*other*/) {
  TeleportToIronOre();
}

void PlayerController::EnterPortalLock(Collider& /*other*/) {
  if (UIManager* ui = UIManager::Instance()) ui->ShowPortalMarket();
}

void PlayerController::LeavePortalLock(Collider& /*other*/) {
  if (UIManager* ui = UIManager::Instance()) ui->HidePortalMarket();
}

void PlayerController::EnterEndZone(Collider& /*other*/) {
  TeleportToHome();
}

void PlayerController::TeleportToHome() {
  Node().GetEngine().LoadScene(kGameScene);
}

void PlayerController::TeleportToBrick() {
  TeleportToLevel(RessourceManager::BROKEN_BRICK, LevelManager::PRAIRIE);
}

void PlayerController::TeleportToIronOre() {
  TeleportToLevel(RessourceManager::IRON_ORE, LevelManager::NEIGE);
}

void PlayerController::TeleportToLevel(RessourceType ressource, LevelManager::LevelType level) {
  // A second trip would zoom and arrive a second time over the first: the level's types
  // rewritten, the level start reported twice.
  if (teleportRequested) return;
  teleportRequested = true;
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
  if (NavAgent* agent = Node().GetComponent<NavAgent>())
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

// ---- Death ----

void PlayerController::Die() {
  if (isDead) return;
  isAttack = false;
  HapticFeedback::Failure();
  if (PlayerMovement* movement = Use(playerMovement, "PlayerController.playerMovement"))
    movement->canMove = false;
  if (AnimParams* anim = Use(animator, "PlayerController.animator")) anim->SetBool("death", true);
  if (LevelManager* level = LevelManager::Instance()) level->ShowBtnNext();
  isDead = true;
  if (QuentoAnalytics* analytics = QuentoAnalytics::Instance()) analytics->AnalyseEnd(false);
}

void PlayerController::DescribeFields(FieldTableBuilder<PlayerController>& b) {
  b.Field("templateLog", &PlayerController::templateLog)
      .Field("templateBrick", &PlayerController::templateBrick)
      .Field("templateParticleFog", &PlayerController::templateParticleFog)
      .Field("playerBag", &PlayerController::playerBag)
      .Field("templateLogToDrop", &PlayerController::templateLogToDrop)
      .Field("currentBuilding", &PlayerController::currentBuilding, kNotSerialised)
      .Field("currentBridge", &PlayerController::currentBridge, kNotSerialised)
      .Field("isAttack", &PlayerController::isAttack, kNotSerialised)
      .Field("levelManager", &PlayerController::levelManager)
      .Field("animator", &PlayerController::animator)
      .Field("playerMovement", &PlayerController::playerMovement)
      .Field("portalBrick", &PlayerController::portalBrick)
      .Field("portalIron", &PlayerController::portalIron)
      .Field("home", &PlayerController::home)
      .Field("levels", &PlayerController::levels)
      .Field("posStart", &PlayerController::posStart)
      .Field("isDead", &PlayerController::isDead, kNotSerialised)
      .Field("elapsed", &PlayerController::elapsed, kNotSerialised)
      .Operation("TeleportToHome", &PlayerController::TeleportToHome);
}
