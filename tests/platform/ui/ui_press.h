#pragma once
// Presses UI buttons through the platform's input, as a finger would: the pointer goes down and
// comes up at a point of the screen, applied with the next frame's input.

#include <string>

#include "platform/input/input_module.h"
#include "platform/scene/scene_node.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_rect.h"

// Where a finger presses the UI element of `node`: the centre of its rectangle on the current
// screen (the centre of the screen for a node without a UiRect, which no press reaches).
inline Vec2 PressPoint(const SceneNode& node) {
  const UiRect* rect = node.GetComponent<UiRect>();
  return rect ? ScreenRectOf(*rect).Center()
              : Vec2(Input::ScreenWidth() * 0.5f, Input::ScreenHeight() * 0.5f);
}

// Queues a tap: down, then up, at `point`.
inline void QueueTap(Vec2 point) {
  InputModule* input = InputModule::Current();
  input->QueuePointerDown(point);
  input->QueuePointerUp(point);
}

// Queues a tap at the centre of the button on `node`.
inline void QueuePress(const SceneNode& node) {
  QueueTap(PressPoint(node));
}
