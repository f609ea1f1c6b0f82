/*
 * Moves an ally between two behaviours, following the character and fighting the enemy noticed
 * last. OnContactBegin records that enemy, and OnFrame decides anew each frame which behaviour
 * applies from the distance, the focus flag and the enemy's isDead. TakeDamage ends both by
 * clearing canMove, which SwordSoldier also reads before it strikes.
 */
#include "game/combat/soldier.h"

#include "game/combat/cool_down.h"
#include "game/resources/player_data.h"
#include "library/quento.h"
#include "library/script_extensions.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_node.h"

using QuentoUtilities::Quento;

namespace {
// How far behind the character it follows, and behind the enemy it fights.
constexpr float kFollowDistance = 2.5f;
constexpr float kFightDistance = 1.5f;
// It fights an enemy nearer than this.
constexpr float kFightRange = 10.0f;
// Seconds between two attack animations.
constexpr float kAttackCoolDown = 0.4f;
// Speed above which it plays "run".
constexpr float kRunSpeed = 0.4f;
// The blood mark grows this long after the death.
constexpr float kBloodDelay = 1.0f;
constexpr Vec3 kBloodScale{0.2f, 0.2f, 0.2f};
constexpr float kBloodDuration = 0.5f;

// Steps back along the node's forward axis: a node at (0, 0, 10) facing (0, 0, 1) with distance
// 1.5 gives (0, 0, 8.5).
Vec3 Behind(const SceneNode& node, float distance) {
  return node.Position() - node.Forward() * distance;
}
}  // namespace

void Soldier::OnFirstFrame() {
  meshAgent_ = Node().GetComponent<NavAgent>();
  PlayerData* data = PlayerData::Instance();
  player = data ? &data->Node() : nullptr;
  // Without a PlayerData both references stay empty, and OnFrame stops at the target until an
  // enemy is noticed.
  target = player;
}

void Soldier::OnFrame() {
  NavAgent* agent = Use(meshAgent_, "Soldier.meshAgent");
  if (!agent) return;
  AnimParams* anim = Use(animator, "Soldier.animator");
  if (!anim) return;
  anim->SetBool("run", agent->Velocity().Length() > kRunSpeed);
  if (!canMove) return;
  SceneNode* aim = Use(target, "Soldier.target");
  if (!aim) return;
  bool fighting = false;
  // The target is the character until an enemy is noticed, so distance alone would not do:
  // isFocus_ tells that the target is an enemy.
  if (Vec3::Distance(aim->Position(), Node().Position()) < kFightRange && isFocus_) {
    Ennemi* ennemi = Use(currentEnnemi, "Soldier.currentEnnemi");
    if (!ennemi) return;
    // A dead enemy keeps its place as target, but the soldier falls through to following the
    // character.
    fighting = !ennemi->isDead;
  }
  if (fighting) {
    // The destination behind the enemy holds even while the attack cools down.
    agent->SetDestination(Behind(*aim, kFightDistance));
    // Returning here, rather than skipping the trigger, keeps the follow destination below from
    // replacing the one just set.
    if (isAttacking_) return;
    anim->SetTrigger("attack");
    StartCoolDown(*this, isAttacking_, kAttackCoolDown);
    return;
  }
  SceneNode* character = Use(player, "Soldier.player");
  if (!character) return;
  agent->SetDestination(Behind(*character, kFollowDistance));
}

void Soldier::OnContactBegin(Collider& other) {
  SceneNode& sphere = other.Node();
  if (!sphere.CompareTag("EnnemiSphere")) return;
  // The tagged sphere is a child; the Ennemi script sits on its parent. A sphere without a parent
  // ends in the same error as a parent without the script.
  SceneNode* root = sphere.Parent();
  Ennemi* ennemi = root ? root->GetComponent<Ennemi>() : nullptr;
  if (!ennemi) {
    Log::Error("Soldier: the parent of \"" + sphere.Name() +
               "\", tagged \"EnnemiSphere\", has no Ennemi");
    return;
  }
  // These must change together, since OnFrame measures the distance to target but reads life from
  // currentEnnemi. A newly noticed enemy replaces the earlier one even if that one still lives.
  currentEnnemi = ennemi;
  target = root;
  isFocus_ = true;
}

void Soldier::TakeDamage(float damage) {
  // With 40 health and strikes of 20, the first leaves 20; the second would leave 0, so the
  // soldier dies and health stays at 20.
  if (health - damage > 0.0f) {
    health -= damage;
    return;
  }
  // Stops the movement and attacks in OnFrame, and the hits of the soldier's weapon.
  canMove = false;
  isFocus_ = false;
  isAttacking_ = false;
  // A missing part is reported and skipped, never the rest of the death.
  if (AnimParams* anim = Use(animator, "Soldier.animator")) anim->SetBool("death", true);
  SceneNode& node = Node();
  if (Collider* own = node.GetComponent<Collider>()) own->SetEnabled(false);
  if (Rigidbody* body = node.GetComponent<Rigidbody>()) node.RemoveComponent(*body);
  if (NavAgent* agent = Use(meshAgent_, "Soldier.meshAgent")) agent->SetEnabled(false);
  // The delayed call belongs to this script and dies with it, so the captured `this` is valid when
  // it runs.
  ScriptExtensions::Invoke(
      *this, [this] { Quento::Scale(imgBlood.Get(), kBloodScale, kBloodDuration); }, kBloodDelay);
}

void Soldier::DescribeFields(FieldTableBuilder<Soldier>& b) {
  b.Field("player", &Soldier::player)
      .Field("target", &Soldier::target)
      .Field("canMove", &Soldier::canMove)
      .Field("animator", &Soldier::animator, kRequired)
      .Field("currentEnnemi", &Soldier::currentEnnemi)
      .Field("health", &Soldier::health)
      .Field("imgBlood", &Soldier::imgBlood, kRequired);
}
