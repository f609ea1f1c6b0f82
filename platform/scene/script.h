#pragma once
// A behaviour attached to a node: receives the engine's hooks and owns frame tasks.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/frame_task.h"

class Collider;

class Script : public Component {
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
  void OnEnabledChanged() override;

 private:
  friend class Engine;
  friend class TaskScheduler;
  bool created_ = false;
  bool started_ = false;
  bool pending_ = false;
  unsigned hookLists_ = 0;                 // the per-hook lists it was added to (HookBits)
  int hookOrder_ = 0;                      // execution order of those lists
  std::uint32_t hookSlot_[3] = {0, 0, 0};  // index in each per-hook list of its order
  std::vector<std::uint32_t> tasks_;
};
