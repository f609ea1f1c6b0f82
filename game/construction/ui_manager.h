#pragma once
// The HUD and the markets. Holds the HUD's resource count labels, indexed by resource type
// number.

#include <vector>

#include "game/resources/ressource_manager.h"
#include "library/mono_singleton.h"
#include "platform/ui/text_label.h"

class UIManager : public MonoSingleton<UIManager> {
 public:
  static constexpr int kExecutionOrder = -45;

  std::vector<Ref<TextLabel>> textRessourcesCount;

  void Init() override {}

  // The count label of `type`, or nullptr with one error when the HUD has no entry for it or
  // the entry's label is gone.
  TextLabel* CountLabel(RessourceType type) const;

  static void DescribeFields(FieldTableBuilder<UIManager>& b);
};
