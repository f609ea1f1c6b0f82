#pragma once
// A sprite drawn in the 3D world: sprite, colour and material.

#include "platform/core/color.h"
#include "platform/scene/component.h"
#include "platform/scene/field_table.h"
#include "platform/ui/render_material.h"
#include "platform/ui/sprite.h"

class WorldSprite : public Component {
 public:
  SpriteRef sprite;
  Color color = Color::White();
  MaterialRef material;  // empty: the default sprite material

  static void DescribeFields(FieldTableBuilder<WorldSprite>& b) {
    b.Field("sprite", &WorldSprite::sprite)
        .Field("color", &WorldSprite::color)
        .Field("material", &WorldSprite::material);
  }
};
