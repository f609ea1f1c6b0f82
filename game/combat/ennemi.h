#pragma once
// An enemy of an expedition level. It stands still until a character comes into its trigger
// volume, then chases the nearest character or soldier within 20 units with its navigation agent
// and plays its attack within 0.8 units, at most every 0.4 s (its weapon, SwordEnnemi, does the
// harm). Strikes take its health down; its life bar shows the health from before each strike.
// At 0 it dies once: death animation, colliders, body and agent off, the kill counted, and after
// 1.5 s it sinks 0.4 units and its blood mark grows to 0.2. The body stays in the level.

#include "platform/nav/nav_agent.h"
#include "platform/scene/script.h"
#include "platform/ui/anim_params.h"
#include "platform/ui/ui_image.h"

class Ennemi : public Script {
 public:
  // Set at death, never cleared.
  bool isDead = false;
  // The enemy may chase and attack (scene content; nothing in the game changes it).
  bool canMove = false;
  // The enemy has a target to chase: set by a search that finds one, cleared at death.
  bool isFocus = false;
  // The node being chased: the character's or a soldier's.
  Ref<SceneNode> targetPlayer;
  Ref<NavAgent> navMesh;
  Ref<AnimParams> animator;
  // The attack animation is cooling down.
  bool isAttacking = false;
  float maxHealth = 0.0f;
  // Set to maxHealth on the first frame, 0 once dead.
  float health = 0.0f;
  // Its fill amount shows the health as it was before the latest strike.
  Ref<UiImage> lifeBar;
  // The blood mark, scaled to 0.2 after the death.
  Ref<SceneNode> imgBlood;

  void OnFirstFrame() override;
  // Chases the focused target (and attacks it when near), or stands still.
  void OnFrame() override;
  // A character entering or leaving the trigger volume starts a search for the nearest target.
  void OnContactBegin(Collider& other) override;
  void OnContactEnd(Collider& other) override;

  // Focuses on the nearest character or soldier within 20 units (the earlier collider of the
  // overlap on equal distances); with none, takes the node of `other` as target and leaves the
  // focus as it is.
  void SearchNearestCharacter(Collider& other);
  // Takes `damage` off the health, or dies (once) when the health would not stay above 0.
  void TakeDamage(float damage);

  static void DescribeFields(FieldTableBuilder<Ennemi>& b);

 private:
  // The death's one-time work, from the animation to the kill count.
  void Die();
};
