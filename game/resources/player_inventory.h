#pragma once
// The persistent counts of the four resources the player owns, kept in the progress store and
// shown in the HUD. The list holds exactly four entries from the first frame on, in the order
// BROKEN_BRICK, BRICK, IRON_ORE, IRON (the markets address them by position).

#include <vector>

#include "game/resources/ressource_manager.h"
#include "library/mono_singleton.h"

class PlayerInventory : public MonoSingleton<PlayerInventory> {
 public:
  std::vector<RessourceItem> ressourceItems;

  // Loads the four counts from the store and shows them.
  void OnFirstFrame() override;
  // Stores the four counts, reads them back and, when `updateUI`, shows them in the HUD labels
  // 0, 1, 3 and 4.
  void UpdateUIText(bool updateUI);

  // The first entry of `type`, or nullptr.
  RessourceItem* Find(RessourceType type);
  // Whether `type` is one of the four types the inventory holds.
  static bool HoldsType(RessourceType type);

  static void DescribeFields(FieldTableBuilder<PlayerInventory>& b);
};
