#pragma once
// The HUD and the markets. Holds the HUD's resource count labels, indexed by resource type
// number.

#include <vector>

#include "library/mono_singleton.h"
#include "platform/ui/text_label.h"

class UIManager : public MonoSingleton<UIManager> {
 public:
  static constexpr int kExecutionOrder = -45;

  std::vector<Ref<TextLabel>> textRessourcesCount;

  void Init() override {}

  static void DescribeFields(FieldTableBuilder<UIManager>& b);
};
