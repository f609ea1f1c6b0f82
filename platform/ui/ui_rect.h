#pragma once
// The layout rectangle of a UI element. Inside a parent rectangle (the rectangle of the nearest
// ancestor with a UiRect, else the screen), in canvas units (screen pixels), x to the right and
// y upwards:
//   - `anchor` is a point of the parent rectangle in fractions of its size: (0, 0) its
//     bottom-left corner, (1, 1) its top-right, (0.5, 0.5) its centre;
//   - the element's `pivot` (in fractions of its own size, (0, 0) its bottom-left corner) sits
//     at the anchor plus `anchoredPosition` plus the node's local x and y;
//   - the element is `size` wide and high.
// The node's local scale (x, y) scales the element about its pivot and everything laid out in
// it; rotations are not part of the layout. Nodes without a UiRect between two rectangles take
// no part in it. ScreenRectOf (ui_layout.h) computes the result; hit tests and drawing share it.

#include "platform/core/vec2.h"
#include "platform/scene/component.h"
#include "platform/scene/field_table.h"

class UiRect : public Component {
 public:
  Vec2 anchoredPosition;         // offset of the pivot from the anchor point
  Vec2 anchor = {0.5f, 0.5f};    // in the parent rectangle, fractions of its size
  Vec2 size = {100.0f, 100.0f};  // width and height
  Vec2 pivot = {0.5f, 0.5f};     // in this rectangle, fractions of its size

  static void DescribeFields(FieldTableBuilder<UiRect>& b) {
    b.Field("anchoredPosition", &UiRect::anchoredPosition)
        .Field("anchor", &UiRect::anchor)
        .Field("size", &UiRect::size)
        .Field("pivot", &UiRect::pivot);
  }
};
