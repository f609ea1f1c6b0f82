#pragma once
// A farmable node of a level (tag "Ressource"): a stepped pile of broken bricks, whose children
// are its layers of pieces, or a stone of iron ore, whose children are its pieces. The sword
// takes its life hit by hit and releases its pieces.

#include "game/resources/ressource_manager.h"
#include "platform/scene/script.h"

class RessourceToFarm : public Script {
 public:
  // Highest layer index a pile hit ever reaches.
  static constexpr int kLastStep = 11;

  // BROKEN_BRICK: a stepped pile; IRON_ORE: a stone. The sword ignores any other type.
  RessourceType ressourceType = RessourceManager::BROKEN_BRICK;
  // Hits left.
  int life = 0;
  // Set when the life is used up; from then on the sword ignores the node.
  bool isFarmed = false;
  // The layer (child) the next pile hit releases.
  int stepIndex = 0;

  // Moves to the next layer, never past kLastStep.
  void AddNewStep();

  static void DescribeFields(FieldTableBuilder<RessourceToFarm>& b);
};
