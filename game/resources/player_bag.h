#pragma once
// The stack of pieces on the character's back during an expedition, and its count. The bag's
// node is a child of the character; its child t is the stack of resource type t, whose
// children are the piece visuals (hidden in the scene, child 0 the first to appear). The bag
// shows the first `resCount` visuals of the stack of `currentRessource` and writes `resCount`
// into that type's HUD count label; it touches no other stack or label.

#include <cstdint>
#include <string>

#include "game/resources/player_data.h"
#include "game/resources/ressource_manager.h"
#include "library/mono_singleton.h"

class SceneNode;

class PlayerBag : public MonoSingleton<PlayerBag> {
 public:
  // Pieces in the bag; no bound (bridge deliveries may take it below 0). Set to 0 0.1 s after
  // the bag's first frame.
  int resCount = 0;
  // Source of the harvest bonus `additioner`.
  Ref<PlayerData> playerData;
  // The type the bag holds and shows (the level manager sets it for the level's resource).
  RessourceType currentRessource = RessourceManager::BROKEN_BRICK;

  // Schedules the reset: 0.1 s later `resCount` is 0 and the label reads "0" (the visuals stay
  // as they are).
  void OnFirstFrame() override;

  // Adds `playerData.additioner` + 1 pieces and shows them.
  void AddRes();
  // What `times` calls of AddRes do, at once: adds `times` x (`playerData.additioner` + 1) pieces
  // (saturated to the int range) and shows the result once. Nothing at all for `times` <= 0.
  void AddResTimes(std::int64_t times);
  // Takes one piece and shows the result.
  void RemoveRes();
  // Shows min(`resCount`, stack size) visuals of the current stack (none when `resCount` <= 0)
  // and writes `resCount` in decimal, sign included, into the current type's label. A missing
  // stack or label writes one error each and is left out; the rest is still shown.
  void UpdateResInTheBag();
  // Hides every visual of the current stack.
  void ClearBag();
  // True exactly when `isBuild` is false and the bag holds at least one piece.
  bool IsEnought(bool isBuild) const;

  static void DescribeFields(FieldTableBuilder<PlayerBag>& b);

 private:
  // The stack of `currentRessource`, or nullptr with one error when the bag has no such child.
  SceneNode* CurrentStack() const;
  // Writes `text` into the current type's HUD label.
  void WriteLabel(const std::string& text) const;
};
