#pragma once
// Drags the virtual joystick through the platform's input as a finger would: down in the lower
// half of the screen, away from every control, then moved so that the joystick reads the wanted
// deflection. Applied with the next frame's input.

#include "platform/core/vec2.h"
#include "platform/input/input_module.h"

class JoystickDrag {
 public:
  // `handleRange`: the joystick's drag in pixels for full deflection.
  explicit JoystickDrag(float handleRange = 100.0f) : handleRange_(handleRange) {}

  // The finger down (or still down) and dragged so that the joystick reads `stick` (both axes
  // -1..1, +y up the screen).
  void Hold(Vec2 stick) {
    InputModule& input = *InputModule::Current();
    if (!down_) input.QueuePointerDown(kTouch);
    down_ = true;
    input.QueuePointerMove(kTouch + Vec2{stick.x, -stick.y} * handleRange_);
  }
  // The finger lifted: the joystick reads zero.
  void Release() {
    if (down_) InputModule::Current()->QueuePointerUp(kTouch);
    down_ = false;
  }

 private:
  static constexpr Vec2 kTouch{640, 560};
  float handleRange_;
  bool down_ = false;
};
