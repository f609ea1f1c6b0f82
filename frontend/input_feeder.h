#pragma once
// Turns the window's events into the engine's input (InputModule): the left mouse button or a
// touch (SDL reports touches as mouse events too) as the pointer, in drawable pixels; WASD and
// the arrow keys, else the first gamepad's left stick or D-pad, as the stick. Presses on the
// front end's own windows (the debug overlay) are queued as on the UI, so they never feed the
// joystick; the InputModule's UI hit test and joystick zone decide the rest.

#include <functional>
#include <optional>
#include <set>

#include "platform/core/vec2.h"

class InputModule;
union SDL_Event;
struct _SDL_GameController;

class InputFeeder {
 public:
  // Gamepad stick deflections shorter than this read as zero (the sticks rest a little off).
  static constexpr float kGamepadDeadZone = 0.2f;
  // A press that moves less than this many pixels before its release is a click.
  static constexpr float kClickSlop = 5.0f;

  // Whether a screen point lies on a window of the front end's own.
  using OwnUiTest = std::function<bool(Vec2)>;

  InputFeeder() = default;
  ~InputFeeder();
  InputFeeder(const InputFeeder&) = delete;
  InputFeeder& operator=(const InputFeeder&) = delete;

  void SetOwnUiTest(OwnUiTest test) { ownUi_ = std::move(test); }
  // Drawable pixels per window unit (above 1 on high-density screens).
  void SetPixelScale(Vec2 scale) { pixelScale_ = scale; }

  // Takes one event; pointer events are queued to `input` at once.
  void Handle(const SDL_Event& event, InputModule& input, bool keyboardCaptured);
  // Queues the stick when it changed since the last call. `keyboardCaptured`: a text field of
  // the front end has the keys, which then steer nothing.
  void QueueStick(InputModule& input, bool keyboardCaptured);

  // The stick as keys and gamepad give it now, each axis -1..1, +y up.
  Vec2 Stick(bool keyboardCaptured) const;
  // The click (press and release without a drag, off the front end's windows) since the last
  // call, if any.
  std::optional<Vec2> TakeClick();
  // Lets go of the gamepad (before SDL shuts down).
  void CloseGamepad();
  // The gamepad in use, or nullptr.
  _SDL_GameController* Gamepad() const { return gamepad_; }

 private:
  void OpenGamepad(int deviceIndex);
  Vec2 Pixels(int x, int y) const;

  OwnUiTest ownUi_;
  Vec2 pixelScale_{1.0f, 1.0f};
  std::set<int> keys_;  // SDL scancodes held
  _SDL_GameController* gamepad_ = nullptr;
  int gamepadId_ = -1;
  bool held_ = false;
  bool pressOnOwnUi_ = false;
  Vec2 downAt_;
  float travelled_ = 0.0f;
  std::optional<Vec2> click_;
  std::optional<Vec2> lastStick_;
};
