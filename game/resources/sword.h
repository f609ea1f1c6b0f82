#pragma once
// The character's sword: a trigger volume inside the character's hierarchy. Entering a farmable
// node's volume chops it (the attack plays, the hit lands 0.3 s later); staying in contact with
// an enemy strikes it for 7 about every 0.3 s. It also holds two routines that scene content may
// start: the collect of a farmed node's pieces and the reward poured into the bag.

#include "game/resources/player_bag.h"
#include "game/resources/ressource_to_farm.h"
#include "platform/scene/node_template.h"
#include "platform/scene/script.h"
#include "platform/ui/anim_params.h"

class Collider;
class SceneNode;

class Sword : public Script {
 public:
  // Delay from the start of a chop or a strike to its hit.
  static constexpr float kHitDelay = 0.3f;
  // Damage of one strike on an enemy.
  static constexpr int kEnnemiDamage = 7;

  // The character's animation controller: the trigger "attack" plays at each chop and strike.
  Ref<AnimParams> animatorPlayer;
  // The bag that the reward routine fills.
  Ref<PlayerBag> playerBag;
  // Hit effect: a node with a particle effect, spawned at the hit node and removed after 1 s.
  TemplateRef fxPoof;

  // Chop scheduling: a farmable pile or stone that the volume enters gets one hit 0.3 s later,
  // unless a chop is pending or the node is farmed.
  void OnContactBegin(Collider& other) override;
  // Enemy strike: while an enemy stays in the volume, one strike at a time lands 0.3 s after it
  // was scheduled.
  void OnContactContinue(Collider& other) override;

  // Collect routine, to run as a task of this sword: 1.5 s later, the children of `other`'s node
  // but its first and last fly to the character's root; the first flight to arrive removes the
  // node and starts the reward routine when none is running.
  FrameTask CollectRessource(Ref<Collider> other);
  // Reward routine, to run as a task of this sword: 20 to 29 additions to the bag, 0.05 s apart.
  FrameTask RewardRessource();

  static void DescribeFields(FieldTableBuilder<Sword>& b);

 private:
  // The delayed hits, on the farmable node and the volume met when the chop was scheduled.
  void PileHit(const Ref<RessourceToFarm>& target, const Ref<Collider>& volume);
  void StoneHit(const Ref<RessourceToFarm>& target);
  // The enemy strike's effect on the struck node.
  void StrikeEnnemi(SceneNode& struck);
  // Spawns the hit effect at `at` and plays it; false (one error) without an effect template.
  bool Poof(Vec3 at, bool withPulse);

  bool isAttack_ = false;
  bool isAttackingEnnemi_ = false;
  bool isAddingInTheBag_ = false;
  // Pieces shed by stones since the last stone broke: one count for the sword, shared by every
  // stone, so that at most three pieces are shed between two breaks.
  int indexStone_ = 0;
};
