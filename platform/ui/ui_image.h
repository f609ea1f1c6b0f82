#pragma once
// An image of the UI: sprite, colour, fill amount (0..1, the part of the image shown) and
// material.

#include "platform/core/color.h"
#include "platform/scene/component.h"
#include "platform/scene/field_table.h"
#include "platform/ui/render_material.h"
#include "platform/ui/sprite.h"

class UiImage : public Component {
 public:
  SpriteRef sprite;
  Color color = Color::White();
  MaterialRef material;  // empty: the default UI material

  float FillAmount() const { return fillAmount_; }
  // Clamped to 0..1.
  void SetFillAmount(float amount);

  static void DescribeFields(FieldTableBuilder<UiImage>& b);

 private:
  float fillAmount_ = 1.0f;
};
