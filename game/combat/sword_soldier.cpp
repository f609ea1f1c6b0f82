#include "game/combat/sword_soldier.h"

#include "library/script_extensions.h"
#include "platform/core/log.h"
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
  if (!wielder || !wielder->canMove) return;
  Ennemi* ennemi = node.GetComponent<Ennemi>();
  if (!ennemi) {
    Log::Error("SwordSoldier: \"" + node.Name() + "\" is tagged \"Ennemi\" without an Ennemi");
    return;
  }
  ennemi->TakeDamage(kDamage);
  isAttacking = true;
  ScriptExtensions::Invoke(
      *this, [this] { isAttacking = false; }, kCoolDown);
}

void SwordSoldier::DescribeFields(FieldTableBuilder<SwordSoldier>& b) {
  b.Field("isAttacking", &SwordSoldier::isAttacking)
      .Field("soldier", &SwordSoldier::soldier, kRequired);
}
