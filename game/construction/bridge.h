#pragma once
// A bridge of an expedition level. The character feeds it one unit of the level's resource at a
// time; each unit lights one more brick of the child "Bloc of ressources" in the resource's
// colour and counts down the label. The last unit unlocks it: the label panel goes, the child
// "Blok" is hidden, the remaining bricks light up one per frame and the bridge bounces. On its
// first frame the bridge draws how many soldiers its portal releases (1 to 4) and shows it.

#include "game/resources/ressource_manager.h"
#include "platform/scene/frame_task.h"
#include "platform/scene/script.h"
#include "platform/ui/render_material.h"
#include "platform/ui/text_label.h"

class SceneNode;

class Bridge : public Script {
 public:
  // Units required (the level manager sets it before play).
  int ressourceNeeded = 0;
  // Units delivered so far.
  int ressourceStocked = 0;
  // Soldiers that the bridge's portal releases; drawn on the first frame.
  int nbOfSoldier = 0;
  // The resource whose material lit bricks take (the level's resource).
  RessourceType ressourceTypeNeeded = RessourceManager::BROKEN_BRICK;
  // The bridge is unlocked; the character stops feeding it.
  bool isBuild = false;

 private:
  // The child "Bloc of ressources", whose children are the bricks in order; and the child "Blok",
  // hidden on unlock. Both found on the first frame.
  Ref<SceneNode> bricks;
  Ref<SceneNode> block;

 public:
  // The look of a brick that is not lit.
  MaterialRef matTransparent;
  // The units still missing; it sits two levels below the label panel hidden on unlock.
  Ref<TextLabel> textRessourceNeeded;
  // Shows `nbOfSoldier`.
  Ref<TextLabel> textSoldierCount;

  // Finds the two children (one error for each that is missing), draws `nbOfSoldier` in [1, 5)
  // and writes it into `textSoldierCount`.
  void OnFirstFrame() override;

  // One delivered unit: lights the first `ressourceStocked` bricks and shows the units still
  // missing; the last one hides the label panel, sets `isBuild` and starts UnlockBridge. The
  // caller delivers only while `isBuild` is clear.
  void AddRessource();
  // Every brick transparent, then the first `ressourceStocked` of them lit.
  void UpdateVisualEffect();
  // Every brick transparent.
  void ClearBridge();
  // Hides "Blok", lights the bricks from `ressourceStocked` on, one per frame, then bounces the
  // bridge to 1.1 times its scale and back (0.3 s and 0.2 s).
  FrameTask UnlockBridge();

  static void DescribeFields(FieldTableBuilder<Bridge>& b);

 private:
  // Number of bricks (0 without the bricks' node).
  std::size_t BrickCount() const;
  // Gives brick `index` the material `look`.
  void Paint(std::size_t index, const MaterialRef& look) const;
  // The lit look: RessourceManager's material of `ressourceTypeNeeded`, or nullptr with one
  // error when the manager or that entry is missing.
  const MaterialRef* LitMaterial() const;
  // Hides the label panel, two levels above `textRessourceNeeded`.
  void HideLabelPanel() const;
};
