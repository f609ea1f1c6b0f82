#pragma once
// The hidden script on which the library runs its tweens. Tasks belong to the host, not to the
// animated object, so a tween outlives the script that started it. One host per loaded scene:
// a scene load destroys it with every task on it, and the next access makes a new one.

#include "platform/core/object.h"
#include "platform/scene/script.h"

class TaskHost : public Script {
 public:
  // The current host; creates the hidden "Coroutine Manager" node on first access.
  static TaskHost* Instance();
  // Stops one task of the host (creating a host first if there is none).
  static void StopOne(TaskHandle handle);
  // Stops every task of the host (creating a host first if there is none).
  static void StopAll();

  void OnCreate() override;

 private:
  static Ref<TaskHost> instance_;
};
