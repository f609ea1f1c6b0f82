#include "game/construction/ui_manager.h"

void UIManager::DescribeFields(FieldTableBuilder<UIManager>& b) {
  b.Field("textRessourcesCount", &UIManager::textRessourcesCount);
}
