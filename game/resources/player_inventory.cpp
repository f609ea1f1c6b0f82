/*
 * Keeps a list of four resource counts in step with the progress store and the HUD. The first
 * frame fills the list from the store and then calls UpdateUIText, which writes the counts, reads
 * them back and copies them to the labels. Code that changes a quantity has to call UpdateUIText
 * afterwards for the change to be stored.
 */
#include "game/resources/player_inventory.h"

#include <algorithm>
#include <array>
#include <string>

#include "game/construction/ui_manager.h"
#include "game/flow/progress_keys.h"
#include "game/flow/progress_store.h"
#include "platform/core/log.h"
#include "platform/scene/scene_node.h"

namespace {
constexpr std::array<RessourceType, 4> kStored = {
    RessourceManager::BROKEN_BRICK, RessourceManager::BRICK, RessourceManager::IRON_ORE,
    RessourceManager::IRON};

}  // namespace

void PlayerInventory::OnFirstFrame() {
  SettingsStore* store = ProgressStore("the inventory");
  for (RessourceType type : kStored) {
    const int quantity = store ? store->Get(ProgressKeys::Item(type), 0) : 0;
    // Appending in kStored order gives each type its fixed position; without a store the four
    // entries still exist, with quantity 0.
    ressourceItems.push_back(RessourceItem{type, quantity});
  }
  UpdateUIText(true);
}

// The result points into the vector, so it is valid only until the list grows or is reassigned.
RessourceItem* PlayerInventory::Find(RessourceType type) {
  for (RessourceItem& item : ressourceItems)
    if (item.idRessource == type) return &item;
  return nullptr;
}

bool PlayerInventory::HoldsType(RessourceType type) {
  return std::find(kStored.begin(), kStored.end(), type) != kStored.end();
}

void PlayerInventory::UpdateUIText(bool updateUI) {
  SettingsStore* store = ProgressStore("the inventory");
  if (!store) return;
  // Every entry is looked up before anything is written, so a list without all four leaves
  // the store as it was.
  std::array<RessourceItem*, 4> entries{};
  for (std::size_t i = 0; i < kStored.size(); ++i) {
    entries[i] = Find(kStored[i]);
    if (!entries[i]) {
      Log::Error("PlayerInventory.ressourceItems has no entry " +
                 std::to_string(static_cast<int>(kStored[i])));
      return;
    }
  }
  for (std::size_t i = 0; i < kStored.size(); ++i)
    store->Set(ProgressKeys::Item(kStored[i]), entries[i]->quantity);
  // The labels get what the store returns, not the list's own numbers.
  std::array<int, 4> stored{};
  for (std::size_t i = 0; i < kStored.size(); ++i)
    stored[i] = store->Get(ProgressKeys::Item(kStored[i]), 0);
  if (!updateUI) return;

  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  // A type without a label is skipped; the others are still written.
  for (std::size_t i = 0; i < kStored.size(); ++i)
    if (TextLabel* text = ui->CountLabel(kStored[i])) text->text = std::to_string(stored[i]);
}

void PlayerInventory::DescribeFields(FieldTableBuilder<PlayerInventory>& b) {
  b.Field("ressourceItems", &PlayerInventory::ressourceItems, kNotSerialised);
}
