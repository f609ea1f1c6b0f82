#include "game/construction/soldier_portal.h"

#include "library/script_extensions.h"
#include "platform/physics/collider.h"
#include "platform/scene/class_info.h"  // instantiates the class description of the Bridge field
#include "platform/scene/engine.h"
#include "platform/scene/scene_node.h"
#include "platform/services/haptic_feedback.h"

void SoldierPortal::OnFirstFrame() {
  // The task belongs to this script, so `this` outlives every call it makes.
  ScriptExtensions::Invoke(
      *this,
      [this] {
        if (const Bridge* b = Use(bridge, "SoldierPortal.bridge")) nbSoldier = b->nbOfSoldier;
      },
      0.1f);
}

void SoldierPortal::OnContactBegin(Collider& other) {
  if (!other.Node().CompareTag("Player")) return;
  // The node is removed at the end of the frame; a second contact before then (another collider
  // of the character, a second step in the frame) must not release a second batch.
  if (released_) return;
  released_ = true;
  HapticFeedback::Heavy();
  const Vec3 at = Node().Position() + Vec3{0, 1, 0};
  for (int i = 0; i < nbSoldier; ++i)
    if (!Instantiate(soldierTemplate, at, "SoldierPortal.soldierTemplate")) return;
  Node().GetEngine().Destroy(Node());
}

void SoldierPortal::DescribeFields(FieldTableBuilder<SoldierPortal>& b) {
  b.Field("bridge", &SoldierPortal::bridge, kRequired)
      .Field("nbSoldier", &SoldierPortal::nbSoldier)
      .Field("soldierTemplate", &SoldierPortal::soldierTemplate);
}
