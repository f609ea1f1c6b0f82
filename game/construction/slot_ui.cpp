/*
 * Writes a requirement's counts and icon into its slot, once when Building creates the slot and
 * again after each delivery.
 */
#include "game/construction/slot_ui.h"

#include <string>

#include "platform/scene/scene_node.h"

void SlotUI::SetUp(const RessourceItemBuilding& ressourceItem) {
  TextLabel* text = Use(ressourceCountTxt, "SlotUI.ressourceCountTxt");
  // Without the label the icon is left alone too, while a missing image or catalogue still leaves
  // the counts written.
  if (!text) return;
  text->text = std::to_string(ressourceItem.actualQuantity) + "/" +
               std::to_string(ressourceItem.quantityNeeded);
  UiImage* image = Use(icon, "SlotUI.icon");
  if (!image) return;
  RessourceManager* catalogue = RessourceManager::Instance();
  if (!catalogue) return;
  if (const Ressource* entry = catalogue->Entry(ressourceItem.idRessource))
    image->sprite = entry->icon;
}

void SlotUI::DescribeFields(FieldTableBuilder<SlotUI>& b) {
  b.Field("ressourceCountTxt", &SlotUI::ressourceCountTxt, kRequired)
      .Field("icon", &SlotUI::icon, kRequired);
}
