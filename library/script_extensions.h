#pragma once
// Delayed calls run as frame tasks of the calling script, so they die with it: a script that is
// destroyed or deactivated before the delay is over never sees the call.

#include <functional>

#include "platform/scene/frame_task.h"

class Script;

class ScriptExtensions {
 public:
  // Calls `theDelegate` once after `time` seconds of game time (the next frame when time <= 0).
  // The call cannot be cancelled.
  static void Invoke(Script& script, std::function<void()> theDelegate, float time);
  // The task behind Invoke: waits `delay` seconds, then calls `theDelegate` once.
  static FrameTask ExecuteAfterTime(std::function<void()> theDelegate, float delay);
};
