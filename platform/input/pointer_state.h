#pragma once
// The primary pointer (a finger or the mouse) as seen by one frame. Screen positions are in
// pixels from the top-left corner of the screen, x to the right, y downwards.

#include "platform/core/vec2.h"

struct PointerState {
  bool wentDown = false;  // pressed during the events of this frame
  bool held = false;      // pressed once this frame's events are applied
  bool wentUp = false;    // released during the events of this frame
  bool overUi = false;    // the current press went down on a UI control
  Vec2 position;          // last known position, pixels from the top-left
  Vec2 downPosition;      // where the current (or last) press went down
};
