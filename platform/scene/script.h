#pragma once
// A behaviour attached to a node: receives the engine's hooks and owns frame tasks.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/frame_task.h"

class Collider;

// Aligned to a cache line: for every script it walks, the frame's hook loop reads the vtable
// pointer, the node pointer and the enabled, removed and started flags, all in the object's
// first 40 bytes (those of Object, Component and Script's own first fields); aligned, they share
// the one line that the hook call reads for the vtable anyway.
class alignas(64) Script : public Component {
 public:
  ~Script() override;

  // Once, when the node is active in the hierarchy for the first time (enabled or not).
  virtual void OnCreate() {}
  // Once, at the first start point after the script is enabled on an active node.
  virtual void OnFirstFrame() {}
  // Every physics step, before the simulation.
  virtual void OnPhysicsStep() {}
  // Every frame.
  virtual void OnFrame() {}
  // Every frame, after tasks and navigation.
  virtual void OnAfterFrame() {}
  // Contacts of a collider on this script's node with `other`.
  virtual void OnContactBegin(Collider& other) { (void)other; }
  virtual void OnContactContinue(Collider& other) { (void)other; }
  virtual void OnContactEnd(Collider& other) { (void)other; }

  // Starts a task owned by this script; its first step runs now. On a script whose node is
  // inactive nothing starts (a warning) and the handle is empty.
  TaskHandle StartTask(FrameTask task);
  TaskHandle StartTask(std::unique_ptr<SteppedTask> task);
  // Stops one task of this script (or of any script: handles are global).
  void StopTask(TaskHandle handle);
  // Stops every task of this script.
  void StopAllTasks();
  // Number of running tasks of this script.
  std::size_t TaskCount() const { return tasks_.size(); }

  bool Created() const { return created_; }
  bool Started() const { return started_; }

 protected:
  Script() = default;
  // Final: the lifecycle relies on it (a script enabled on an active node becomes pending).
  void OnEnabledChanged() final;

 private:
  friend class Engine;
  friend class TaskScheduler;
  bool created_ = false;
  bool started_ = false;
  std::uint64_t pendingSeq_ = 0;  // its latest entry among those awaiting a first frame; 0: none
  unsigned hookLists_ = 0;        // the per-hook lists it was added to (HookBits)
  int hookOrder_ = 0;             // execution order of those lists
  std::uint32_t hookSlot_[3] = {0, 0, 0};  // index in each per-hook list of its order
  std::vector<std::uint32_t> tasks_;
};

namespace detail {
// Inside a catch block: "an exception: <what>", or "an unknown exception".
std::string DescribeCurrentException();
void ReportHookException(const ClassInfo& cls, const char* hook);
}  // namespace detail

// Runs one hook call of `script`; `hook` names it ("OnFrame"). An exception thrown by the call
// ends that call only, as a script error would: one error naming the class and the hook, and
// the caller carries on with its next call. Never a crash.
template <class Fn>
void CallScriptHook(const Script& script, const char* hook, Fn&& call) {
  const ClassInfo& cls = script.Class();  // the call may end the script's life
  try {
    call();
  } catch (...) {
    detail::ReportHookException(cls, hook);
  }
}
