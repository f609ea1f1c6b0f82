#pragma once
// The layout rectangle of a UI element: its position relative to its anchors.

#include "platform/core/vec2.h"
#include "platform/scene/component.h"
#include "platform/scene/field_table.h"

class UiRect : public Component {
 public:
  Vec2 anchoredPosition;  // offset of the pivot from the anchor point, in canvas units

  static void DescribeFields(FieldTableBuilder<UiRect>& b) {
    b.Field("anchoredPosition", &UiRect::anchoredPosition);
  }
};
