#pragma once
// An ally of the character on an expedition level. It follows the character, heading for the
// point 2.5 units behind it; once it has entered an enemy's noticing volume (the child tagged
// "EnnemiSphere") it fights that enemy while the enemy lives and stands within 10 units: it heads
// for the point 1.5 units behind the enemy and plays its attack at most every 0.4 s (its weapon,
// SwordSoldier, does the harm). When its health runs out it dies: death animation, collider,
// body and agent off, and 1 s later its blood mark grows to 0.2. Its body stays in the level.

#include "game/combat/ennemi.h"
#include "platform/nav/nav_agent.h"
#include "platform/scene/script.h"
#include "platform/ui/anim_params.h"

class Soldier : public Script {
 public:
  // The character's node: the node of the PlayerData instance, taken on the first frame.
  Ref<SceneNode> player;
  // The node it aims at: the character's at first, then the root of the enemy it noticed last.
  Ref<SceneNode> target;
  // Alive and allowed to act (set in the template; cleared at death).
  bool canMove = false;
  Ref<AnimParams> animator;
  // The enemy it noticed last.
  Ref<Ennemi> currentEnnemi;
  // Starting value set in the template; keeps its last value at death.
  float health = 0.0f;
  // The blood mark, scaled to 0.2 after the death.
  Ref<SceneNode> imgBlood;

  // Takes its own agent and the character.
  void OnFirstFrame() override;
  // Fights the noticed enemy or follows the character.
  void OnFrame() override;
  // Entering an enemy's noticing volume makes that enemy its target.
  void OnContactBegin(Collider& other) override;

  // Takes `damage` off the health, or dies when the health would not stay above 0.
  void TakeDamage(float damage);

  static void DescribeFields(FieldTableBuilder<Soldier>& b);

 private:
  Ref<NavAgent> meshAgent_;
  // It has an enemy target: set on noticing one, cleared at death.
  bool isFocus_ = false;
  // The attack animation is cooling down.
  bool isAttacking_ = false;
};
