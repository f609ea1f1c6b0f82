/*
 * Ties a script's tasks and its wait for a first frame to its node's engine. Tasks start only on
 * active nodes, and the scheduler records them in tasks_, which is what StopAllTasks relies on.
 */
#include "platform/scene/script.h"

#include <exception>

#include "platform/core/log.h"
#include "platform/scene/class_info.h"
#include "platform/scene/engine.h"

Script::~Script() {
  // Without a current engine there is no scheduler or registry left to tell, so both steps are
  // skipped.
  if (Engine* e = Engine::Current()) {
    StopAllTasks();
    e->UnregisterScript(*this);
  }
}

TaskHandle Script::StartTask(FrameTask task) {
  if (!Node().ActiveInHierarchy()) {
    Log::Warning("A task cannot start on " + Class().name + " of inactive node \"" + Node().Name() +
                 "\"");
    return {};
  }
  return Node().GetEngine().Tasks().Start(*this, std::move(task));
}

TaskHandle Script::StartTask(std::unique_ptr<SteppedTask> task) {
  if (!Node().ActiveInHierarchy()) {
    Log::Warning("A task cannot start on " + Class().name + " of inactive node \"" + Node().Name() +
                 "\"");
    return {};
  }
  return Node().GetEngine().Tasks().Start(*this, std::move(task));
}

void Script::StopTask(TaskHandle handle) {
  Node().GetEngine().Tasks().Stop(handle);
}

void Script::StopAllTasks() {
  if (!tasks_.empty()) Node().GetEngine().Tasks().StopAll(*this);
}

// Only a created script that has not started is queued, so enabling it again later does not repeat
// its first frame.
void Script::OnEnabledChanged() {
  if (Enabled() && created_ && !started_ && Node().ActiveInHierarchy())
    Node().GetEngine().MarkPending(*this);
}

std::string detail::DescribeCurrentException() {
  try {
    // Rethrows the exception being handled to learn its type; outside a catch block this would
    // terminate the program.
    throw;
  } catch (const std::exception& e) {
    return std::string("an exception: ") + e.what();
  } catch (...) {
    return "an unknown exception";
  }
}

void detail::ReportHookException(const ClassInfo& cls, const char* hook) {
  Log::Error(cls.name + "." + hook + " ended with " + DescribeCurrentException());
}
