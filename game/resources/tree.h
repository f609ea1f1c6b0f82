#pragma once
// A tree that counts hits and, at the end of its life, regrows as a new big or small tree in its
// place. Scene content may bind TakeDamage; nothing in the game calls it.

#include "platform/scene/node_template.h"
#include "platform/scene/script.h"

class Tree : public Script {
 public:
  static constexpr const char* kBigTreePath = "Prefabs/Objects/Tree";
  static constexpr const char* kSmallTreePath = "Prefabs/Objects/SmallTree";
  // Delay from the last hit to the regrowth, and from the regrowth to the old tree's removal.
  static constexpr float kRegrowthDelay = 15.0f;
  static constexpr float kRemovalDelay = 2.0f;

  // The life is the number of children of the tree's node; the two templates are loaded.
  void OnFirstFrame() override;
  // Takes one hit; at the end of the life, schedules a regrowth 15 s later instead (every call
  // from then on schedules one more).
  void TakeDamage();

 private:
  // A new big or small tree (one chance in two) at this tree's position; this tree goes 2 s later.
  void Regrow();

  int life_ = 0;
  TemplateRef templatesTreeBig_;
  TemplateRef templatesTreeSmall_;
};
