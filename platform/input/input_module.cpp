/*
 * Turns queued raw events into the input state of one frame. The Queue methods only append;
 * OnFrameBegin applies the batch in order, calling the UI callbacks as it goes, and then works out
 * the joystick drag from the final pointer position. The free functions read the current engine's
 * module.
 */
#include "platform/input/input_module.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/scene/engine.h"

// Each dimension falls back on its own: 0 x 600 becomes 1280 x 600.
InputModule::InputModule(InputSettings settings)
    : screenWidth_(settings.screenWidth > 0 ? settings.screenWidth : InputSettings{}.screenWidth),
      screenHeight_(settings.screenHeight > 0 ? settings.screenHeight
                                              : InputSettings{}.screenHeight) {}

InputModule& InputModule::Install(Engine& engine, InputSettings settings) {
  // An existing module wins, and `settings` is then ignored.
  if (auto* m = engine.Module<InputModule>()) return *m;
  return engine.AddModule(std::make_unique<InputModule>(settings));
}

InputModule* InputModule::Current() {
  Engine* e = Engine::Current();
  return e ? e->Module<InputModule>() : nullptr;
}

void InputModule::QueuePointerDown(Vec2 position, bool onUi) {
  queue_.push_back({EventKind::Down, position, onUi});
}
void InputModule::QueuePointerMove(Vec2 position) {
  queue_.push_back({EventKind::Move, position});
}
void InputModule::QueuePointerUp(Vec2 position) {
  queue_.push_back({EventKind::Up, position});
}
void InputModule::QueueStick(Vec2 value) {
  queue_.push_back({EventKind::Stick, value});
}

void InputModule::QueueScreenSize(int width, int height) {
  if (width < 1 || height < 1) {
    Log::Error("Input: screen size " + std::to_string(width) + "x" + std::to_string(height) +
               " refused");
    return;
  }
  Event e{EventKind::ScreenSize, {}};
  e.width = width;
  e.height = height;
  queue_.push_back(e);
}

void InputModule::SetJoystickZoneTop(float top) {
  // NaN is tested first because std::clamp would pass it through.
  joystickZoneTop_ = std::isnan(top) ? 0.0f : std::clamp(top, 0.0f, 1.0f);
}

void InputModule::OnFrameBegin() {
  // Cleared before the batch, so each flag lasts one frame. A press and release in the same batch
  // leave both flags set and `held` false.
  pointer_.wentDown = false;
  pointer_.wentUp = false;
  std::vector<Event> events;
  // Emptying the queue first means that events queued by a UI callback wait for the next frame and
  // cannot disturb the loop.
  events.swap(queue_);
  for (const Event& e : events) {
    switch (e.kind) {
      case EventKind::Down:
        pointer_.position = e.value;
        // A second press without a release (a lost up event) continues the first one.
        if (pointer_.held) break;
        pointer_.wentDown = true;
        pointer_.held = true;
        pointer_.downPosition = e.value;
        {
          // Asked even when the front end already knows: the UI keeps what the press went on.
          const bool onControl = uiHitTest_ && uiHitTest_(e.value);
          pointer_.overUi = e.onUi || onControl;
        }
        // Decided once per press, so a later move across the zone's edge changes nothing. With a
        // height of 720 and a zone top of 0.5, presses at y = 360 or below on the screen qualify.
        joystickDragActive_ =
            !pointer_.overUi && e.value.y >= joystickZoneTop_ * static_cast<float>(screenHeight_);
        break;
      case EventKind::Move:
        pointer_.position = e.value;
        break;
      case EventKind::Up:
        pointer_.position = e.value;
        // A release without a press only moves the pointer.
        if (!pointer_.held) break;
        pointer_.wentUp = true;
        pointer_.held = false;
        joystickDragActive_ = false;
        if (pointer_.overUi && uiRelease_) uiRelease_(e.value);
        break;
      case EventKind::Stick:
        stick_ = e.value;
        break;
      case EventKind::ScreenSize:
        screenWidth_ = e.width;
        screenHeight_ = e.height;
        break;
    }
  }
  if (joystickDragActive_) {
    const Vec2 d = pointer_.position - pointer_.downPosition;
    // Screen y grows downwards, so it is negated: a drag from (100, 500) to (130, 460) reads (30,
    // 40).
    joystickDrag_ = {d.x, -d.y};
  } else {
    joystickDrag_ = {};
  }
}

namespace Input {
const PointerState& Pointer() {
  // Static, because callers receive a reference that must outlive this call.
  static const PointerState kNone;
  const InputModule* m = InputModule::Current();
  return m ? m->Pointer() : kNone;
}
int ScreenWidth() {
  const InputModule* m = InputModule::Current();
  return m ? m->ScreenWidth() : InputSettings{}.screenWidth;
}
int ScreenHeight() {
  const InputModule* m = InputModule::Current();
  return m ? m->ScreenHeight() : InputSettings{}.screenHeight;
}
}  // namespace Input
