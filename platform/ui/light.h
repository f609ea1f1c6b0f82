/*
 * Holds plain data with no behaviour of its own: the defaults below stand until other code or the
 * field table writes over them.
 */
#pragma once
// A point light: colour, intensity and range.

#include "platform/core/color.h"
#include "platform/scene/component.h"
#include "platform/scene/field_table.h"

class Light : public Component {
 public:
  Color color = Color::White();
  float intensity = 1.0f;
  float range = 10.0f;

  static void DescribeFields(FieldTableBuilder<Light>& b) {
    b.Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("range", &Light::range);
  }
};
