/*
 * Carries a string and its colour as plain data; nothing here measures, wraps or draws the text.
 */
#pragma once
// A text element of the UI.

#include <string>

#include "platform/core/color.h"
#include "platform/scene/component.h"
#include "platform/scene/field_table.h"

class TextLabel : public Component {
 public:
  std::string text;
  Color color = Color::White();

  static void DescribeFields(FieldTableBuilder<TextLabel>& b) {
    b.Field("text", &TextLabel::text).Field("color", &TextLabel::color);
  }
};
