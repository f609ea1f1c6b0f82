#pragma once
// Runs the frame tasks of one engine: start, resume in due order, stop by handle or by owner.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/scene/frame_task.h"

class Script;

class TaskScheduler {
 public:
  TaskScheduler() = default;
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // Starts a task owned by `owner` and runs its first step now.
  TaskHandle Start(Script& owner, FrameTask task);
  TaskHandle Start(Script& owner, std::unique_ptr<SteppedTask> task);
  // Stops one task; a stopped task never resumes. Unknown or finished handles are ignored.
  void Stop(TaskHandle handle);
  // Stops every task of `owner`.
  void StopAll(Script& owner);
  // True while the task has neither ended nor been stopped.
  bool IsRunning(TaskHandle handle) const;
  // Number of tasks alive.
  std::size_t Count() const { return live_; }

  // Resumes the tasks that are due at game time `now`: next-frame waits and elapsed timed waits,
  // in the order they became due, ties in the order they began to wait.
  void ResumeDue(double now);

 private:
  struct Slot {
    std::uint32_t serial = 0;  // 0 while free
    std::uint32_t ownerPos = 0;
    Script* owner = nullptr;
    void* coroutine = nullptr;   // FrameTask frame address, or
    SteppedTask* stepped = nullptr;
    bool running = false;
    bool stopped = false;
  };
  struct Entry {
    double due;
    std::uint64_t seq;
    std::uint32_t index;
    std::uint32_t serial;
  };

  std::uint32_t Allocate(Script& owner);
  TaskHandle Launch(std::uint32_t index);
  void Run(std::uint32_t index, double now);
  void Free(std::uint32_t index);
  void Enqueue(std::uint32_t index, TaskWait wait, double now);

  std::vector<Slot> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<Entry> nextFrame_;
  std::vector<Entry> current_;   // reused buffer of the pass in progress
  std::vector<Entry> timed_;     // min-heap on (due, seq)
  std::vector<Entry> dueTimed_;  // reused buffer
  std::uint64_t seq_ = 0;
  std::size_t live_ = 0;
};
