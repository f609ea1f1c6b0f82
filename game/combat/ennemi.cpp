/*
 * Runs an enemy from noticing a character to its death. Contact events pick a target, OnFrame
 * chases it and triggers the attack animation, and TakeDamage lowers the health until Die shuts
 * the enemy down. The states meet in a few flags: isFocus opens the chase, isAttacking spaces the
 * attacks and isDead closes both for good.
 */
#include "game/combat/ennemi.h"

#include "game/combat/cool_down.h"
#include "game/combat/ennemi_kill_counter.h"
#include "library/quento.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_node.h"

using QuentoUtilities::Quento;

namespace {
// Within this distance of its target the enemy plays its attack.
constexpr float kAttackDistance = 0.8f;
// Seconds between two attack animations.
constexpr float kAttackCoolDown = 0.4f;
// How far the search for a target reaches.
constexpr float kSearchRadius = 20.0f;
// Starting best distance of the search: beyond any node whose collider meets the search sphere.
constexpr float kNoTargetDistance = 100.0f;
// The death's sinking and the growth of the blood mark that follows it.
constexpr Vec3 kSink{0.0f, -0.4f, 0.0f};
constexpr float kSinkDuration = 0.2f;
constexpr float kSinkDelay = 1.5f;
constexpr Vec3 kBloodScale{0.2f, 0.2f, 0.2f};
constexpr float kBloodDuration = 0.5f;
}  // namespace

void Ennemi::OnFirstFrame() {
  // Replaces any health loaded from the scene, so maxHealth alone decides the starting value.
  health = maxHealth;
}

void Ennemi::OnFrame() {
  NavAgent* agent = Use(navMesh, "Ennemi.navMesh");
  if (!agent) return;
  AnimParams* anim = Use(animator, "Ennemi.animator");
  if (!anim) return;
  // Written before the branches, so the animation follows the agent's real speed whether it chases
  // or comes to rest.
  anim->SetBool("run", agent->Velocity().Length() > 0.0f);
  if (canMove && !isDead && isFocus) {
    SceneNode* target = Use(targetPlayer, "Ennemi.targetPlayer");
    if (!target) return;
    agent->SetDestination(target->Position());
    if (Vec3::Distance(target->Position(), Node().Position()) < kAttackDistance && !isAttacking) {
      anim->SetTrigger("attack");
      // Raises isAttacking at once, so the following frames keep chasing but trigger no second
      // attack until the delayed call clears it.
      StartCoolDown(*this, isAttacking, kAttackCoolDown);
    }
  } else if (agent->Enabled()) {
    // Its own position as destination makes the agent stand still. Die disables the agent, and the
    // Enabled test keeps a dead enemy from giving it orders.
    agent->SetDestination(Node().Position());
  }
}

void Ennemi::OnContactBegin(Collider& other) {
  if (other.Node().CompareTag("Player")) SearchNearestCharacter(other);
}

void Ennemi::OnContactEnd(Collider& other) {
  if (other.Node().CompareTag("Player")) SearchNearestCharacter(other);
}

// Scans the overlapping colliders and keeps the closest tagged node. `other` serves only as the
// fallback, so the node that caused the contact may lose to a nearer soldier.
void Ennemi::SearchNearestCharacter(Collider& other) {
  const Vec3 position = Node().Position();
  SceneNode* best = nullptr;
  float bestDistance = kNoTargetDistance;
  for (Collider* c : Physics::OverlapSphere(position, kSearchRadius)) {
    SceneNode& node = c->Node();
    if (!node.CompareTag("Player") && !node.CompareTag("Soldier")) continue;
    const float d = Vec3::Distance(position, node.Position());
    // Strictly greater, so of two nodes at 5 units the first one found stays.
    if (bestDistance > d) {
      best = &node;
      bestDistance = d;
    }
  }
  if (best) {
    isFocus = true;
    targetPlayer = best;
  } else {
    // isFocus is untouched: an enemy that never had a focus stands still even with this target
    // set.
    targetPlayer = &other.Node();
  }
}

void Ennemi::TakeDamage(float damage) {
  // The bar is filled from this value, not the new one. With maxHealth 10 and strikes of 2, the
  // first leaves 8 health and a full bar, the second leaves 6 and a bar at 0.8.
  const float before = health;
  // Exactly 0 counts as death: 2 health and a strike of 2 goes to Die.
  if (before - damage > 0.0f) {
    health = before - damage;
  } else if (!isDead) {
    Die();
  }
  UiImage* bar = Use(lifeBar, "Ennemi.lifeBar");
  if (!bar) return;
  // The test avoids a division by zero when maxHealth is 0.
  bar->SetFillAmount(maxHealth != 0.0f ? before / maxHealth : 0.0f);
  if (isDead) {
    health = 0.0f;
    // Overrides the fill set just above, so the killing strike empties the bar instead of showing
    // the health before it.
    bar->SetFillAmount(0.0f);
  }
}

void Ennemi::Die() {
  // Set before the rest, so a strike arriving during this work cannot start a second death.
  isDead = true;
  isFocus = false;
  isAttacking = false;
  // A missing part is reported and skipped, never the rest: the level's victory counts on every
  // death reaching the counter.
  if (AnimParams* anim = Use(animator, "Ennemi.animator")) anim->SetBool("death", true);
  SceneNode& node = Node();
  if (Collider* own = node.GetComponent<Collider>()) own->SetEnabled(false);
  if (SceneNode* sphere = node.FindChild("Sphere")) {
    if (Collider* noticing = sphere->GetComponent<Collider>()) noticing->SetEnabled(false);
  } else {
    Log::Error("Ennemi on \"" + node.Name() + "\" has no child \"Sphere\"");
  }
  if (Rigidbody* body = node.GetComponent<Rigidbody>()) node.RemoveComponent(*body);
  if (NavAgent* agent = Use(navMesh, "Ennemi.navMesh")) agent->SetEnabled(false);
  // The callback carries its own copy of the blood mark's reference and does not reach back into
  // this script.
  Quento::PositionAdd(&node, kSink, kSinkDuration, kSinkDelay, [blood = imgBlood] {
    Quento::Scale(blood.Get(), kBloodScale, kBloodDuration);
  });
  if (EnnemiKillCounter* counter = EnnemiKillCounter::Current()) counter->CheckEnnemisLife();
  // Repeated here although TakeDamage also does it, because TakeDamage returns early when the life
  // bar is missing.
  health = 0.0f;
}

void Ennemi::DescribeFields(FieldTableBuilder<Ennemi>& b) {
  b.Field("isDead", &Ennemi::isDead)
      .Field("canMove", &Ennemi::canMove)
      .Field("isFocus", &Ennemi::isFocus)
      .Field("targetPlayer", &Ennemi::targetPlayer)
      .Field("navMesh", &Ennemi::navMesh, kRequired)
      .Field("animator", &Ennemi::animator, kRequired)
      .Field("isAttacking", &Ennemi::isAttacking)
      .Field("maxHealth", &Ennemi::maxHealth)
      .Field("health", &Ennemi::health)
      .Field("lifeBar", &Ennemi::lifeBar, kRequired)
      .Field("imgBlood", &Ennemi::imgBlood, kRequired);
}
