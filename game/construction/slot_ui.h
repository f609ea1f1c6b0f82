#pragma once
// One slot of a building's panel: a requirement's delivered count, a slash and its needed count,
// with the resource's icon.

#include "game/resources/ressource_manager.h"
#include "platform/scene/field_table.h"
#include "platform/scene/script.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"

class SlotUI : public Script {
 public:
  // Shows "<actualQuantity>/<quantityNeeded>" ("12/50").
  Ref<TextLabel> ressourceCountTxt;
  // Shows the icon of the requirement's resource.
  Ref<UiImage> icon;

  // Shows `ressourceItem`: its counts, and the icon of its type from
  // RessourceManager.ressources (left as it is, with an error, when the catalogue has no entry
  // for the type).
  void SetUp(const RessourceItemBuilding& ressourceItem);

  static void DescribeFields(FieldTableBuilder<SlotUI>& b);
};
