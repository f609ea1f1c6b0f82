#pragma once
// Where a UI node lies on the screen: the one function the HUD painter and the front end's UI hit
// tests take screen rectangles from.
//
// TEMPORARY LOCAL LAYOUT, until platform/ui gives a UI node's screen rectangle from its UiRect's
// anchors, size and pivot: then this function hands over to that one. Until then, the canvas is
// the reference 1280 x 720 scaled to the screen (by the smaller of the two ratios) and centred on
// it; every UI node has a rectangle of kDefaultSize canvas units whose centre lies at its
// UiRect's anchoredPosition (without a UiRect, its local position's x and y) from the centre of
// its parent's rectangle, +y up. A root of the UI (its parent is not on the "UI" layer, or it has
// none) has the canvas as its parent's rectangle.

#include "platform/core/vec2.h"

class SceneNode;

// A rectangle on the screen in pixels from the top-left corner, y downwards.
struct ScreenRect {
  Vec2 min;   // top-left corner
  Vec2 size;  // width and height

  Vec2 Max() const { return min + size; }
  Vec2 Centre() const { return min + size * 0.5f; }
  bool Contains(Vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
  }
};

inline constexpr Vec2 kCanvasReference{1280.0f, 720.0f};
inline constexpr Vec2 kDefaultSize{160.0f, 40.0f};

// The canvas units to pixels scale on a screen of this size.
float CanvasScale(Vec2 screen);
// The screen rectangle of the UI node `node` on a screen of `screen` pixels.
ScreenRect UiScreenRect(const SceneNode& node, Vec2 screen);
