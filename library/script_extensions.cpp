/*
 * Delays a callback by starting a coroutine as the script's task.
 */
#include "library/script_extensions.h"

#include "platform/scene/script.h"

void ScriptExtensions::Invoke(Script& script, std::function<void()> theDelegate, float time) {
  script.StartTask(ExecuteAfterTime(std::move(theDelegate), time));
}

// By value, so the coroutine frame owns the delegate during the wait.
FrameTask ScriptExtensions::ExecuteAfterTime(std::function<void()> theDelegate, float delay) {
  co_await WaitSeconds{delay};
  // Calling an empty std::function would throw.
  if (theDelegate) theDelegate();
}
