#pragma once
// A colour gradient value: colour keys and alpha keys, each with a time in 0..1.

#include <vector>

#include "platform/core/color.h"
#include "platform/scene/field_table.h"

// One colour of a gradient at a time.
struct GradientColorKey {
  Color color;
  float time = 0.0f;

  static void DescribeFields(FieldTableBuilder<GradientColorKey>& b) {
    b.Field("color", &GradientColorKey::color).Field("time", &GradientColorKey::time);
  }
};

// One opacity of a gradient at a time.
struct GradientAlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;

  static void DescribeFields(FieldTableBuilder<GradientAlphaKey>& b) {
    b.Field("alpha", &GradientAlphaKey::alpha).Field("time", &GradientAlphaKey::time);
  }
};

struct ColorGradient {
  std::vector<GradientColorKey> colorKeys;  // in order of time
  std::vector<GradientAlphaKey> alphaKeys;

  static void DescribeFields(FieldTableBuilder<ColorGradient>& b) {
    b.Field("colorKeys", &ColorGradient::colorKeys).Field("alphaKeys", &ColorGradient::alphaKeys);
  }
};
