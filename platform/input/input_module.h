#pragma once
// Input of the engine: the front end, tests and bots queue raw events at any time; the module
// turns them into this frame's states once, at the start of the frame, so every script of a
// frame reads the same pointer, screen size and joystick input. "Went down" and "went up" last
// exactly one frame.

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/vec2.h"
#include "platform/input/pointer_state.h"
#include "platform/scene/engine_module.h"

class Engine;

struct InputSettings {
  int screenWidth = 1280;  // pixels
  int screenHeight = 720;
};

class InputModule final : public EngineModule {
 public:
  explicit InputModule(InputSettings settings = {});

  // Adds an input module to `engine` (or returns the one it has).
  static InputModule& Install(Engine& engine, InputSettings settings = {});
  // The input module of the current engine, or nullptr.
  static InputModule* Current();

  // Raw events, applied in order at the next frame begin. `onUi` marks a press the front end
  // already knows to be on a UI control; the UI hit test may claim it as well.
  void QueuePointerDown(Vec2 position, bool onUi = false);
  void QueuePointerMove(Vec2 position);
  void QueuePointerUp(Vec2 position);
  // Keys or a gamepad stick as one vector, each axis -1..1 (+y is up); held until changed.
  void QueueStick(Vec2 value);
  // The window or screen was resized; sizes below 1 pixel are refused.
  void QueueScreenSize(int width, int height);

  // Answers whether a press at a screen point lands on a UI control; such a press never feeds
  // the joystick. Asked at every press that goes down, in event order. The UI layer installs
  // it; empty: no press is claimed.
  using UiHitTest = std::function<bool(Vec2 screenPoint)>;
  void SetUiHitTest(UiHitTest test) { uiHitTest_ = std::move(test); }
  // Told where a press that went down on the UI comes up, in event order, so that the UI can
  // tell a press of a control (down and up on it) from a press dragged off it.
  using UiRelease = std::function<void(Vec2 screenPoint)>;
  void SetUiRelease(UiRelease release) { uiRelease_ = std::move(release); }

  // The part of the screen where a press may feed the joystick: from `top` (a fraction of the
  // screen's height, 0 its top edge, 1 its bottom edge) down to the bottom. A press above it is
  // a pointer press like any other, but leaves the joystick alone. Default 0: the whole screen;
  // clamped to 0..1 (NaN reads as 0).
  void SetJoystickZoneTop(float top);
  float JoystickZoneTop() const { return joystickZoneTop_; }

  // This frame's states.
  const PointerState& Pointer() const { return pointer_; }
  int ScreenWidth() const { return screenWidth_; }
  int ScreenHeight() const { return screenHeight_; }
  // The drag of the current press that feeds the joystick, in pixels with +y up; zero when
  // no press feeds it.
  Vec2 JoystickDrag() const { return joystickDrag_; }
  bool JoystickDragActive() const { return joystickDragActive_; }
  // Keys or gamepad stick, as of this frame.
  Vec2 Stick() const { return stick_; }

  void OnFrameBegin() override;

 private:
  enum class EventKind { Down, Move, Up, Stick, ScreenSize };
  struct Event {
    EventKind kind;
    Vec2 value;
    bool onUi = false;
    int width = 0;
    int height = 0;
  };

  std::vector<Event> queue_;
  UiHitTest uiHitTest_;
  UiRelease uiRelease_;
  PointerState pointer_;
  int screenWidth_;
  int screenHeight_;
  Vec2 joystickDrag_;
  bool joystickDragActive_ = false;
  float joystickZoneTop_ = 0.0f;
  Vec2 stick_;
};

// What scripts read: the current engine's input, or neutral values without an input module
// (screen size then from InputSettings' defaults).
namespace Input {
const PointerState& Pointer();
int ScreenWidth();
int ScreenHeight();
}  // namespace Input
