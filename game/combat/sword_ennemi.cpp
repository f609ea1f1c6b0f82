/*
 * Turns lasting contact with a tagged node into spaced hits. Each contact passes through the tag,
 * the cool-down and the wielder's state before damage goes to the PlayerData instance or to the
 * touched node's Soldier. The cool-down starts only after a hit has landed.
 */
#include "game/combat/sword_ennemi.h"

#include "game/combat/cool_down.h"
#include "game/combat/soldier.h"
#include "game/combat/tagged_script.h"
#include "game/resources/player_data.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene_node.h"

namespace {
constexpr float kDamageToPlayer = 3.0f;
constexpr float kDamageToSoldier = 20.0f;
// Seconds between two hits, whoever they hurt.
constexpr float kCoolDown = 1.0f;
}  // namespace

void SwordEnnemi::OnContactContinue(Collider& other) {
  SceneNode& node = other.Node();
  const bool player = node.CompareTag("Player");
  if (!player && !node.CompareTag("Soldier")) return;
  // Tested before the references are looked up, so contacts during the cool-down end here.
  if (isAttacking) return;
  Ennemi* wielder = Use(ennemi, "SwordEnnemi.ennemi");
  if (!wielder || wielder->isDead) return;
  if (player) {
    PlayerData* data = PlayerData::Instance();
    // Leaving without a cool-down lets the next contact try again; the soldier branch does the
    // same.
    if (!data) return;
    data->TakeDamage(kDamageToPlayer);
  } else {
    Soldier* soldier = ScriptOnTagged<Soldier>(node, "SwordEnnemi", "Soldier");
    if (!soldier) return;
    soldier->TakeDamage(kDamageToSoldier);
  }
  // Shared by both branches: a hit on the character also spares a soldier for the next second.
  StartCoolDown(*this, isAttacking, kCoolDown);
}

void SwordEnnemi::DescribeFields(FieldTableBuilder<SwordEnnemi>& b) {
  b.Field("isAttacking", &SwordEnnemi::isAttacking)
      .Field("ennemi", &SwordEnnemi::ennemi, kRequired);
}
