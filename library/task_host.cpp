/*
 * Creates the task host on demand and passes stop requests on to it. Instance() never assigns the
 * slot itself: attaching the component runs OnCreate, which does.
 */
#include "library/task_host.h"

#include <cassert>

#include "platform/scene/engine.h"
#include "platform/scene/scene_node.h"

Ref<TaskHost> TaskHost::instance_;

TaskHost* TaskHost::Instance() {
  // Once the old host is gone, the slot reads as null and a new one is made.
  if (TaskHost* host = instance_.Get()) return host;
  Engine* engine = Engine::Current();
  assert(engine && "TaskHost needs a running engine");
  SceneNode& node = engine->CreateNode("Coroutine Manager");
  // The creation hook runs inside the attach and fills the slot.
  node.AddComponent<TaskHost>();
  node.SetHideFlags(HideFlags::HideInHierarchy);
  return instance_.Get();
}

void TaskHost::StopOne(TaskHandle handle) {
  Instance()->StopTask(handle);
}

void TaskHost::StopAll() {
  Instance()->StopAllTasks();
}

void TaskHost::OnCreate() {
  instance_ = this;
}
