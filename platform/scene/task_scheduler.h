#pragma once
// Runs the frame tasks of one engine: start, resume in due order, stop by handle or by owner.
//
// Cost per resumed step: one 8-byte queue entry read and one appended, one look-up of the task's
// 16-byte slot to check its serial (one load from the queue entry: the slots are one table), and
// the step itself; no allocation once the table and the queues have grown to the number of
// running tasks. A task holds one slot and its owner link (32 bytes, in a table grown by half),
// 4 bytes in its owner's list and 8 bytes in each of the two next-frame queues that take turns.

#include <cstdint>
#include <memory>
#include <type_traits>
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
  // Number of stepped tasks alive (the library's running tweens), coroutines left out.
  std::size_t SteppedCount() const { return liveStepped_; }

  // Resumes the tasks that are due at game time `now`: next-frame waits begun in an earlier
  // frame and elapsed timed waits, in the order they became due, ties in the order they began
  // to wait.
  void ResumeDue(double now);

 private:
  // What the resume pass reads of a task.
  struct Slot {
    void* task = nullptr;      // a FrameTask frame address, or a SteppedTask
    std::uint32_t serial = 0;  // 0 while free
    std::uint8_t kind = 0;     // its class's pass loop in loops_ (kFrameKind: a coroutine)
    bool running = false;      // inside its step (starts and stops may nest)
    bool stopped = false;      // stopped during its step: freed when the step returns
  };
  // Who owns a task, and where in the owner's list it sits.
  struct OwnerLink {
    Script* owner = nullptr;
    std::uint32_t pos = 0;
  };
  // A next-frame wait.
  struct Ready {
    std::uint32_t index;
    std::uint32_t serial;
  };
  // Next-frame waits begun at one moment (game time and frame), in the order they began. All
  // waits of one frame share its moment.
  struct Run {
    double due = 0.0;  // a next-frame wait is due at the moment it began
    long frame = -1;
    std::vector<Ready> waits;
  };
  // A timed wait.
  struct Timed {
    double due;
    std::uint64_t seq;
    std::uint32_t index;
    std::uint32_t serial;
  };

  template <class T>
  friend class SteppedTaskOf;
  static constexpr std::uint8_t kFrameKind = 0;    // coroutine frames
  static constexpr std::uint8_t kVirtualKind = 1;  // stepped tasks stepped through the vtable

  bool Queued(std::uint32_t index, std::uint32_t serial) const;
  std::uint32_t Allocate(Script& owner, void* task, std::uint8_t kind);
  std::uint8_t KindOf(SteppedTask::PassLoop loop);
  TaskHandle Launch(std::uint32_t index);
  static TaskWait ResumeFrame(void* frame);
  static TaskWait StepStepped(void* task);
  TaskWait StepOnce(std::uint32_t index);
  void Resume(std::uint32_t index, double now);
  void AfterStep(std::uint32_t index, TaskWait wait, double now);
  void ResumeRun(const std::vector<Ready>& waits, double now);
  template <class StepFn>
  void ResumeKind(std::uint8_t kind, StepFn step);
  template <class T>
  static void ResumeKindOf(TaskScheduler& scheduler, std::uint8_t kind);
  static void ResumeFrames(TaskScheduler& scheduler, std::uint8_t kind);
  static void ResumeVirtual(TaskScheduler& scheduler, std::uint8_t kind);
  void FailStep(const Ready& r);
  void CollectDueTimed(double now);
  void Free(std::uint32_t index);
  void OpenRun(double now);
  void PushReady(Ready r, double now);

  // One table, read by index: a step may start tasks and so move it, so no reference to a slot
  // is kept across a step.
  std::vector<Slot> slots_;
  std::vector<OwnerLink> owners_;  // beside slots_, index for index
  std::vector<std::uint32_t> free_;
  // The pass loop of each kind of task: coroutines, stepped tasks, then the classes that have one.
  std::vector<SteppedTask::PassLoop> loops_{&ResumeFrames, &ResumeVirtual};
  // The next-frame run being resumed: its next wait, its end, and the pass's game time.
  const Ready* next_ = nullptr;
  const Ready* end_ = nullptr;
  double now_ = 0.0;
  // Next-frame waits: those of the latest moment, and those of earlier moments, oldest first.
  Run open_;
  std::vector<Run> closed_;
  std::vector<Ready> spare_;     // storage of a resumed run, for the next run opened
  std::vector<Timed> timed_;     // min-heap on (due, seq)
  std::vector<Timed> dueTimed_;  // reused buffer
  std::uint64_t seq_ = 0;
  std::size_t live_ = 0;
  std::size_t liveStepped_ = 0;
  long frame_ = 0;  // frame of the start call or pass in progress
};

// Base of a final stepped task class T (declared `class T final : public SteppedTaskOf<T>`): the
// pass resumes each stretch of next-frame waits of T tasks in one loop, calling T::Step directly
// rather than through the vtable, so that the step is compiled into the loop. The order of the
// resumptions is the same as for any task.
template <class T>
class SteppedTaskOf : public SteppedTask {
 private:
  PassLoop Loop() const final { return &TaskScheduler::ResumeKindOf<T>; }
};

// Resumes the waits of the pass from next_ while they are of tasks of `kind`, each with
// step(task); leaves next_ on the first wait of another kind (or at the end). A step that throws
// leaves next_ on its wait.
template <class StepFn>
void TaskScheduler::ResumeKind(std::uint8_t kind, StepFn step) {
  const Ready* r = next_;
  const Ready* const end = end_;
  try {
    for (; r < end; ++r) {
      // The entry of a task that has ended stays queued; its slot is free or reused under
      // another serial. A queued task is never inside its step, so it cannot be marked stopped.
      Slot* s = &slots_[r->index];
      if (s->serial != r->serial) continue;
      if (s->kind != kind) break;
      s->running = true;
      const TaskWait wait = step(s->task);
      s = &slots_[r->index];
      s->running = false;
      if (wait.IsNextFrame() && !s->stopped) [[likely]]
        open_.waits.push_back(*r);
      else
        AfterStep(r->index, wait, now_);
    }
  } catch (...) {
    next_ = r;
    throw;
  }
  next_ = r;
}

template <class T>
void TaskScheduler::ResumeKindOf(TaskScheduler& scheduler, std::uint8_t kind) {
  static_assert(std::is_final_v<T>, "a task with its class's own pass loop is of a final class");
  scheduler.ResumeKind(
      kind, [](void* task) { return static_cast<T*>(static_cast<SteppedTask*>(task))->T::Step(); });
}
