/*
 * Reads a held value, the drag or the stick in that order of preference and shapes it into one
 * deflection, worked out afresh on each call.
 */
#include "platform/input/virtual_joystick.h"

#include "platform/input/input_module.h"

const EnumNames& EnumNamesOf(JoystickAxes*) {
  static const EnumNames names{{{"Both", 0}, {"Horizontal", 1}, {"Vertical", 2}}};
  return names;
}

namespace {
Vec2 ClampLength(Vec2 v, float max) {
  const float l = v.Length();
  return l > max ? v * (max / l) : v;
}
}  // namespace

void VirtualJoystick::SetInput(Vec2 value) {
  heldValue_ = value;
  held_ = true;
}

Vec2 VirtualJoystick::Direction() const {
  Vec2 v;
  if (held_) {
    v = heldValue_;
  } else if (const InputModule* in = InputModule::Current()) {
    if (in->JoystickDragActive())
      v = handleRange > 0.0f ? in->JoystickDrag() / handleRange : Vec2{};
    else
      v = in->Stick();
  }
  // Limits the length rather than each axis, so the direction survives: (3, 4) has length 5 and
  // becomes (0.6, 0.8).
  v = ClampLength(v, 1.0f);
  // Tested before an axis is dropped: with deadZone 0.5 and Horizontal, (0.1, 0.9) passes and
  // returns (0.1, 0).
  if (v.Length() < deadZone) return {};
  if (axes == JoystickAxes::Horizontal) v.y = 0.0f;
  if (axes == JoystickAxes::Vertical) v.x = 0.0f;
  return v;
}

void VirtualJoystick::DescribeFields(FieldTableBuilder<VirtualJoystick>& b) {
  b.Field("handleRange", &VirtualJoystick::handleRange)
      .Field("deadZone", &VirtualJoystick::deadZone)
      .Field("axes", &VirtualJoystick::axes);
}
