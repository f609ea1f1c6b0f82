#pragma once
// The soldier portal paired with a bridge: the first time the character enters it, it releases
// the bridge's soldiers at its position and disappears. It does not check that its bridge is
// unlocked.

#include "game/construction/bridge.h"
#include "platform/scene/node_template.h"
#include "platform/scene/script.h"

class SoldierPortal : public Script {
 public:
  // The bridge whose soldier count the portal copies.
  Ref<Bridge> bridge;
  // Soldiers to release: the scene's value until the copy of `bridge.nbOfSoldier`, 0.1 s after
  // the portal's first frame (the bridge draws its count on its own first frame).
  int nbSoldier = 0;
  // One soldier.
  TemplateRef soldierTemplate;

  // Schedules the copy of the bridge's count.
  void OnFirstFrame() override;
  // A collider of a node tagged "Player": a Heavy pulse, `nbSoldier` soldiers at the portal's
  // world position + (0, 1, 0) with identity rotation, and the portal's node removed. Only the
  // first such contact releases: the node stays live until the end of the frame.
  void OnContactBegin(Collider& other) override;

  static void DescribeFields(FieldTableBuilder<SoldierPortal>& b);

 private:
  bool released_ = false;
};
