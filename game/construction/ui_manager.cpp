#include "game/construction/ui_manager.h"

#include <string>

#include "platform/core/log.h"
#include "platform/scene/scene_node.h"

TextLabel* UIManager::CountLabel(RessourceType type) const {
  const auto index = static_cast<std::size_t>(type);
  if (type < 0 || index >= textRessourcesCount.size()) {
    Log::Error("UIManager.textRessourcesCount has no entry " +
               std::to_string(static_cast<int>(type)));
    return nullptr;
  }
  TextLabel* label = textRessourcesCount[index].Get();
  if (!label)
    LogEmptyReference(("UIManager.textRessourcesCount[" + std::to_string(index) + "]").c_str());
  return label;
}

void UIManager::DescribeFields(FieldTableBuilder<UIManager>& b) {
  b.Field("textRessourcesCount", &UIManager::textRessourcesCount);
}
