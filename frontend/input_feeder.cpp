/*
 * Tracks the mouse press, the held keys and one gamepad across events, and passes them on as
 * pointer and stick input. Handle queues pointer events at once but only records keys and gamepad
 * changes; QueueStick then reads that state through Stick and queues the result if it differs from
 * the last one. A click is kept apart until TakeClick collects it.
 */
#include "frontend/input_feeder.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/input/input_module.h"

namespace {

// The raw range is -32768 to 32767, so the lowest value would fall just below -1 without the
// clamp.
float Axis(SDL_GameController* pad, SDL_GameControllerAxis axis) {
  return std::clamp(static_cast<float>(SDL_GameControllerGetAxis(pad, axis)) / 32767.0f, -1.0f,
                    1.0f);
}

float Button(SDL_GameController* pad, SDL_GameControllerButton button) {
  return SDL_GameControllerGetButton(pad, button) ? 1.0f : 0.0f;
}

}  // namespace

InputFeeder::~InputFeeder() {
  CloseGamepad();
}

void InputFeeder::CloseGamepad() {
  if (gamepad_) SDL_GameControllerClose(gamepad_);
  gamepad_ = nullptr;
  gamepadId_ = -1;
}

Vec2 InputFeeder::Pixels(int x, int y) const {
  return {static_cast<float>(x) * pixelScale_.x, static_cast<float>(y) * pixelScale_.y};
}

void InputFeeder::OpenGamepad(int deviceIndex) {
  // The first gamepad opened stays in use; others are ignored until it is closed.
  if (gamepad_ || !SDL_IsGameController(deviceIndex)) return;
  gamepad_ = SDL_GameControllerOpen(deviceIndex);
  // Added events carry a device index, removed events an instance id, so the id is kept to
  // recognise this pad when it goes.
  if (gamepad_) gamepadId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gamepad_));
}

void InputFeeder::Handle(const SDL_Event& event, InputModule& input, bool keyboardCaptured) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN: {
      if (event.button.button != SDL_BUTTON_LEFT || held_) break;
      const Vec2 p = Pixels(event.button.x, event.button.y);
      held_ = true;
      // Decided once at the press and kept until the release, so a drag that leaves the front
      // end's window still counts as begun there.
      pressOnOwnUi_ = ownUi_ && ownUi_(p);
      downAt_ = p;
      travelled_ = 0.0f;
      input.QueuePointerDown(p, pressOnOwnUi_);
      break;
    }
    case SDL_MOUSEMOTION: {
      const Vec2 p = Pixels(event.motion.x, event.motion.y);
      if (held_) travelled_ = std::max(travelled_, (p - downAt_).Length());
      input.QueuePointerMove(p);
      break;
    }
    case SDL_MOUSEBUTTONUP: {
      if (event.button.button != SDL_BUTTON_LEFT || !held_) break;
      const Vec2 p = Pixels(event.button.x, event.button.y);
      held_ = false;
      // The farthest distance from the press counts, not the last one, so dragging away and back
      // to the start is no click.
      travelled_ = std::max(travelled_, (p - downAt_).Length());
      if (!pressOnOwnUi_ && travelled_ < kClickSlop) click_ = p;
      input.QueuePointerUp(p);
      break;
    }
    case SDL_KEYDOWN:
      if (!keyboardCaptured) keys_.insert(event.key.keysym.scancode);
      break;
    case SDL_KEYUP:
      // Releases count even while a text field has the keyboard; otherwise a key pressed before
      // the capture would stay held after it.
      keys_.erase(event.key.keysym.scancode);
      break;
    case SDL_WINDOWEVENT:
      // Keys let go while another window had the focus never come back up.
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) keys_.clear();
      break;
    case SDL_CONTROLLERDEVICEADDED:
      OpenGamepad(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (gamepad_ && event.cdevice.which == gamepadId_) {
        CloseGamepad();
        // Falls back on another connected pad; once one opens, the remaining calls return at once.
        for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenGamepad(i);
      }
      break;
    default:
      break;
  }
}

Vec2 InputFeeder::Stick(bool keyboardCaptured) const {
  if (!keyboardCaptured) {
    auto held = [&](SDL_Scancode a, SDL_Scancode b) {
      return keys_.count(a) || keys_.count(b) ? 1.0f : 0.0f;
    };
    const Vec2 keys{
        held(SDL_SCANCODE_D, SDL_SCANCODE_RIGHT) - held(SDL_SCANCODE_A, SDL_SCANCODE_LEFT),
        held(SDL_SCANCODE_W, SDL_SCANCODE_UP) - held(SDL_SCANCODE_S, SDL_SCANCODE_DOWN)};
    // Keys win over the gamepad. Opposite keys cancel to zero, which lets the gamepad steer. A
    // diagonal gives (1, 1), which is not shortened here.
    if (keys.x != 0.0f || keys.y != 0.0f) return keys;
  }
  if (!gamepad_) return {};
  const Vec2 pad{Button(gamepad_, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) -
                     Button(gamepad_, SDL_CONTROLLER_BUTTON_DPAD_LEFT),
                 Button(gamepad_, SDL_CONTROLLER_BUTTON_DPAD_UP) -
                     Button(gamepad_, SDL_CONTROLLER_BUTTON_DPAD_DOWN)};
  if (pad.x != 0.0f || pad.y != 0.0f) return pad;
  // The stick's y axis grows downwards.
  const Vec2 stick{Axis(gamepad_, SDL_CONTROLLER_AXIS_LEFTX),
                   -Axis(gamepad_, SDL_CONTROLLER_AXIS_LEFTY)};
  const float length = stick.Length();
  if (length <= kGamepadDeadZone) return {};
  // Rescaled so that the deflection starts from zero at the dead zone's edge.
  const float scaled = std::min((length - kGamepadDeadZone) / (1.0f - kGamepadDeadZone), 1.0f);
  // A stick at (0.6, 0) gives (0.6 - 0.2) / 0.8 = 0.5, so (0.5, 0): the direction stays and only
  // the length changes. The dead zone return above also keeps the length from being zero here.
  return stick * (scaled / length);
}

void InputFeeder::QueueStick(InputModule& input, bool keyboardCaptured) {
  const Vec2 stick = Stick(keyboardCaptured);
  // lastStick_ is empty at first, so the first call queues the stick even when it is at rest.
  if (lastStick_ && *lastStick_ == stick) return;
  lastStick_ = stick;
  input.QueueStick(stick);
}

std::optional<Vec2> InputFeeder::TakeClick() {
  // Reading clears the click, so each is handed out once; a newer click replaces one not yet
  // taken.
  std::optional<Vec2> c = click_;
  click_.reset();
  return c;
}
