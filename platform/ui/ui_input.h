#pragma once
// The UI's part of the input: which presses the UI's buttons take.
//
// - A press that goes down on a button is claimed by the UI: it never feeds the joystick.
// - A button takes presses while it is enabled and its node is active in the hierarchy and not
//   marked for removal; a hidden panel's buttons, a button on an inactive node and a disabled
//   button take none, and neither does a button whose rectangle has no area.
// - Where buttons overlap, the last in hierarchy order (depth first, the one drawn on top) takes
//   the press.
// - A press is a pointer going down on a button and coming up on that same button, wherever it
//   moved in between; the button is found again at the release, so one hidden or disabled
//   meanwhile is not pressed. Every press of a frame's input counts, in order.

#include "platform/core/vec2.h"

class Engine;
class InputModule;
class UiButton;

// Installs the UI hit test and release handling into `input`, an input module of `engine`.
void InstallUiInput(Engine& engine, InputModule& input);

// The button a press at `screenPoint` lands on, on a screen of `screenSize` pixels; nullptr
// when none.
UiButton* ButtonAt(const Engine& engine, Vec2 screenPoint, Vec2 screenSize);
