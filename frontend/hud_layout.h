#pragma once
// Where the HUD painter draws a UI node: a node with a UiRect in the rectangle the platform's
// layout gives it (ScreenRectOf, the one the UI's hit test uses); a node without one at its local
// x and y (pixels, +y up) from the centre of the rectangle it lies in (its nearest ancestor's
// UiRect, else the screen), as a rectangle of no size. The floating texts of the HUD sit so.

#include "platform/core/vec2.h"
#include "platform/ui/ui_layout.h"

class SceneNode;

// The screen rectangle of `node` on a screen of `screen` pixels.
ScreenRect HudRectOf(const SceneNode& node, Vec2 screen);
