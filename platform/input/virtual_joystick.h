#pragma once
// The on-screen joystick. A press that does not land on a UI control, inside the joystick's zone
// of the screen (InputModule::SetJoystickZoneTop), becomes the joystick's centre and the drag
// from there deflects it (full deflection at `handleRange` pixels); with no such drag, keys or a
// gamepad stick feed it. Tests and bots can hold a value instead.

#include "platform/core/vec2.h"
#include "platform/scene/component.h"
#include "platform/scene/field_table.h"

enum class JoystickAxes { Both, Horizontal, Vertical };
const EnumNames& EnumNamesOf(JoystickAxes*);

class VirtualJoystick : public Component {
 public:
  float handleRange = 100.0f;  // drag in pixels that gives full deflection
  float deadZone = 0.0f;       // deflections shorter than this (0..1) read as zero
  JoystickAxes axes = JoystickAxes::Both;

  // Deflection of this frame, each axis -1..1, +y up the screen.
  float Horizontal() const { return Direction().x; }
  float Vertical() const { return Direction().y; }
  Vec2 Direction() const;

  // Holds a deflection (tests, bots) in place of the live input until ReleaseInput().
  void SetInput(Vec2 value);
  void ReleaseInput() { held_ = false; }

  static void DescribeFields(FieldTableBuilder<VirtualJoystick>& b);

 private:
  Vec2 heldValue_;
  bool held_ = false;
};
