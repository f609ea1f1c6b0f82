/*
 * Turns lasting contact with an enemy into spaced hits, checking tag, cool-down and wielder in
 * that order.
 */
#include "game/combat/sword_soldier.h"

#include "game/combat/cool_down.h"
#include "game/combat/tagged_script.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene_node.h"

namespace {
constexpr float kDamage = 2.0f;
// Seconds between two hits.
constexpr float kCoolDown = 0.4f;
}  // namespace

void SwordSoldier::OnContactContinue(Collider& other) {
  SceneNode& node = other.Node();
  if (!node.CompareTag("Ennemi") || isAttacking) return;
  Soldier* wielder = Use(soldier, "SwordSoldier.soldier");
  // canMove stands for the wielder being alive, as Soldier clears it at death.
  if (!wielder || !wielder->canMove) return;
  Ennemi* ennemi = ScriptOnTagged<Ennemi>(node, "SwordSoldier", "Ennemi");
  if (!ennemi) return;
  // An enemy with 5 health goes to 3, then 1, and dies at the third hit, about 0.8 s after the
  // first.
  ennemi->TakeDamage(kDamage);
  StartCoolDown(*this, isAttacking, kCoolDown);
}

void SwordSoldier::DescribeFields(FieldTableBuilder<SwordSoldier>& b) {
  b.Field("isAttacking", &SwordSoldier::isAttacking)
      .Field("soldier", &SwordSoldier::soldier, kRequired);
}
