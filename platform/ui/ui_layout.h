#pragma once
// Where UI rectangles lie on the screen: the one layout function that hit tests and the front
// end's drawing share (the rules are in ui_rect.h).

#include "platform/core/vec2.h"

class UiRect;

// A rectangle on the screen in the pointer's coordinates: pixels from the top-left corner of
// the screen, x to the right, y downwards. `min` is its top-left corner, `max` its bottom-right.
struct ScreenRect {
  Vec2 min;
  Vec2 max;

  Vec2 Size() const { return max - min; }
  Vec2 Center() const { return (min + max) * 0.5f; }
  // Inside, with the top and left edges and without the bottom and right ones, so that two
  // rectangles side by side never both hold a point; an empty rectangle holds none.
  bool Contains(Vec2 point) const {
    return point.x >= min.x && point.x < max.x && point.y >= min.y && point.y < max.y;
  }
};

// Where `rect` lies on a screen of `screenSize` pixels (width, height).
ScreenRect ScreenRectOf(const UiRect& rect, Vec2 screenSize);
// The same on the current engine's screen (Input::ScreenWidth/Height).
ScreenRect ScreenRectOf(const UiRect& rect);
