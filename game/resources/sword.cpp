#include "game/resources/sword.h"

#include <string>
#include <vector>

#include "game/combat/ennemi.h"
#include "game/combat/tagged_script.h"
#include "game/resources/ressource_to_pick.h"
#include "library/quento.h"
#include "library/script_extensions.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_node.h"
#include "platform/services/haptic_feedback.h"
#include "platform/ui/particle_effect.h"

using QuentoUtilities::Quento;

namespace {

constexpr const char* kPickTag = "RessourceToPick";
constexpr float kPileExplosion = 500.0f;
constexpr float kStoneExplosion = 200.0f;
constexpr float kExplosionRadius = 5.0f;
constexpr float kPileShrink = 0.01f;
// Pieces a stone sheds between two stone breaks.
constexpr int kStonePieces = 3;
constexpr float kPieceMass = 2.0f;
constexpr float kPoofLife = 1.0f;

// A dynamic body on a released piece (the one it has, if any), pushed away from `centre`.
void Throw(SceneNode& piece, float force, Vec3 centre) {
  Rigidbody* body = piece.GetComponent<Rigidbody>();
  if (!body) {
    body = &piece.AddComponent<Rigidbody>();
    body->SetMass(kPieceMass);
  }
  body->SetKinematic(false);
  body->AddExplosionForce(force, centre, kExplosionRadius);
}

// Makes a released piece pickable: the type the character gains and the pickup tag.
void MakePickable(SceneNode& piece, RessourceType type) {
  piece.AddComponent<RessourceToPick>().ressourceType = type;
  piece.SetTag(kPickTag);
}

}  // namespace

void Sword::OnContactBegin(Collider& other) {
  SceneNode& node = other.Node();
  if (!node.CompareTag("Ressource")) return;
  RessourceToFarm* farm = ScriptOnTagged<RessourceToFarm>(node, "Sword", "Ressource");
  if (!farm) return;
  const bool stone = farm->ressourceType == RessourceManager::IRON_ORE;
  if (!stone && farm->ressourceType != RessourceManager::BROKEN_BRICK) return;
  if (isAttack_ || farm->isFarmed) return;
  AnimParams* anim = Use(animatorPlayer, "Sword.animatorPlayer");
  if (!anim) return;
  anim->SetTrigger("attack");
  // The hit works on the node and the volume met now. Both delayed calls become due in the same
  // frame; the hit, scheduled first, runs first.
  const Ref<RessourceToFarm> target(farm);
  const Ref<Collider> volume(&other);
  ScriptExtensions::Invoke(
      *this,
      [this, target, volume, stone] {
        if (stone)
          StoneHit(target);
        else
          PileHit(target, volume);
      },
      kHitDelay);
  isAttack_ = true;
  ScriptExtensions::Invoke(
      *this, [this] { isAttack_ = false; }, kHitDelay);
}

void Sword::PileHit(const Ref<RessourceToFarm>& target, const Ref<Collider>& volume) {
  RessourceToFarm* pile = target.Get();
  if (!pile) return;  // removed before the hit landed
  if (pile->life <= 1) {
    // The last hit releases nothing; the pile stays in place.
    pile->life = 0;
    pile->isFarmed = true;
    return;
  }
  SceneNode& node = pile->Node();
  const Vec3 centre = node.Position();
  if (!Poof(centre, /*withPulse=*/true)) return;
  pile->life -= 1;

  // The layer's pieces get their bodies first, then leave the layer: the child list is never
  // changed while it is walked. A layer the template lacks is an empty one.
  std::vector<Ref<SceneNode>> pieces;
  if (SceneNode* layer =
          pile->stepIndex >= 0 ? node.Child(static_cast<std::size_t>(pile->stepIndex)) : nullptr) {
    for (std::size_t i = 0; i < layer->ChildCount(); ++i) {
      SceneNode& piece = *layer->Child(i);
      Throw(piece, kPileExplosion, centre);
      pieces.emplace_back(&piece);
    }
  }
  for (const Ref<SceneNode>& ref : pieces) {
    if (SceneNode* piece = ref.Get()) {
      piece->Detach();
      MakePickable(*piece, pile->ressourceType);
    }
  }

  // A write of the size begins the sword's contact with the pile again at the next step: a
  // character standing in the pile chops on.
  if (auto* box = dynamic_cast<BoxCollider*>(volume.Get())) {
    const Vec3 size = box->Size();
    box->SetSize({size.x, size.y, size.z - kPileShrink});
  }
  pile->AddNewStep();
}

void Sword::StoneHit(const Ref<RessourceToFarm>& target) {
  RessourceToFarm* stone = target.Get();
  if (!stone) return;  // removed before the hit landed
  SceneNode& node = stone->Node();
  if (stone->life <= 1) {
    stone->life = 0;
    stone->isFarmed = true;
    node.GetEngine().Destroy(node);
    indexStone_ = 0;
    return;
  }
  stone->life -= 1;
  Quento::Shaking(&node, Vec3{1, 1, 1}, 0.8f, 5, 0.3f, 0.0f, {});
  HapticFeedback::Heavy();
  if (indexStone_ >= kStonePieces) return;
  // The index counts the pieces shed by every stone since the last break, while a detached piece
  // leaves this stone's list: a stone whose piece at that position is gone sheds nothing.
  SceneNode* piece = node.Child(static_cast<std::size_t>(indexStone_));
  if (!piece) return;
  const Vec3 centre = node.Position();
  if (!Poof(centre, /*withPulse=*/false)) return;
  Throw(*piece, kStoneExplosion, centre);
  MakePickable(*piece, stone->ressourceType);
  piece->Detach();
  ++indexStone_;
}

bool Sword::Poof(Vec3 at, bool withPulse) {
  SceneNode* fx = Instantiate(fxPoof, at, "Sword.fxPoof");
  if (!fx) return false;
  if (withPulse) HapticFeedback::Heavy();
  ParticleEffect::PlayOn(*fx);
  fx->GetEngine().Destroy(*fx, kPoofLife);
  return true;
}

void Sword::OnContactContinue(Collider& other) {
  if (!other.Node().CompareTag("Ennemi") || isAttackingEnnemi_) return;
  isAttackingEnnemi_ = true;
  // Leaving the volume does not cancel the strike; a struck node removed meanwhile takes nothing.
  const Ref<SceneNode> struck(&other.Node());
  ScriptExtensions::Invoke(
      *this,
      [this, struck] {
        if (SceneNode* node = struck.Get()) StrikeEnnemi(*node);
        AnimParams* anim = Use(animatorPlayer, "Sword.animatorPlayer");
        if (!anim) return;
        anim->SetTrigger("attack");
        isAttackingEnnemi_ = false;
        HapticFeedback::Heavy();
      },
      kHitDelay);
}

void Sword::StrikeEnnemi(SceneNode& struck) {
  // A node tagged "Ennemi" without the script writes one error and takes nothing; the rest of
  // the strike still runs.
  if (Ennemi* ennemi = ScriptOnTagged<Ennemi>(struck, "Sword", "Ennemi"))
    ennemi->TakeDamage(kEnnemiDamage);
}

FrameTask Sword::CollectRessource(Ref<Collider> other) {
  co_await WaitSeconds{1.5f};
  Collider* collider = other.Get();
  if (!collider) co_return;
  SceneNode& farmed = collider->Node();
  const Ref<SceneNode> farmedRef(&farmed);
  const Ref<Sword> self(this);
  // The flights' callbacks run on the tween host and may outlive this sword: they hold
  // references, never `this`.
  auto arrived = [farmedRef, self] {
    if (SceneNode* node = farmedRef.Get()) node->GetEngine().Destroy(*node);
    Sword* sword = self.Get();
    if (!sword || sword->isAddingInTheBag_) return;
    sword->isAddingInTheBag_ = true;
    sword->StartTask(sword->RewardRessource());
  };
  // The count is read again before each step; the first and the last child never fly.
  for (std::size_t i = 1; i + 1 < farmed.ChildCount(); ++i) {
    SceneNode* child = farmed.Child(i);
    if (Collider* c = child->GetComponent<Collider>()) c->SetEnabled(false);
    Quento::Position(child, Node().Root().Position(), 0.3f, 0.0f, arrived);
  }
}

FrameTask Sword::RewardRessource() {
  const int reward = Random::Range(20, 30);
  for (int i = 0; i < reward; ++i) {
    co_await WaitSeconds{0.05f};
    PlayerBag* bag = Use(playerBag, "Sword.playerBag");
    if (!bag) co_return;
    bag->AddRes();
  }
  isAddingInTheBag_ = false;
}

void Sword::DescribeFields(FieldTableBuilder<Sword>& b) {
  b.Field("animatorPlayer", &Sword::animatorPlayer, kRequired)
      .Field("playerBag", &Sword::playerBag, kRequired)
      .Field("fxPoof", &Sword::fxPoof, kRequired);
}
