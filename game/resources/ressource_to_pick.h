#pragma once
// The mark of a loose piece that the character picks up (tag "RessourceToPick"): the type it
// gains. A hit of the sword attaches it to the pieces it releases; it has no behaviour.

#include "game/resources/ressource_manager.h"
#include "platform/scene/script.h"

class RessourceToPick : public Script {
 public:
  RessourceType ressourceType = RessourceManager::BROKEN_BRICK;

  static void DescribeFields(FieldTableBuilder<RessourceToPick>& b) {
    b.Field("ressourceType", &RessourceToPick::ressourceType);
  }
};
