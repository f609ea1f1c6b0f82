#pragma once
// Runs the frame tasks of one engine: start, resume in due order, stop by handle or by owner.
//
// Cost per resumed step: one queue pop and push of 8 bytes and the step itself; no allocation
// once the queues have grown to the number of running tasks. A task holds one 32-byte slot
// (in pages of 1024, so the table never doubles in size at once) and 4 bytes in its owner's list.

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

  // Resumes the tasks that are due at game time `now`: next-frame waits begun in an earlier
  // frame and elapsed timed waits, in the order they became due, ties in the order they began
  // to wait.
  void ResumeDue(double now);

 private:
  struct Slot {
    std::uint32_t serial = 0;  // 0 while free
    std::uint32_t ownerPos = 0;
    Script* owner = nullptr;
    void* task = nullptr;  // a FrameTask frame address, or a SteppedTask
    bool stepped = false;
    bool running = false;
    bool stopped = false;
  };
  // A next-frame wait.
  struct Ready {
    std::uint32_t index;
    std::uint32_t serial;
  };
  // Consecutive next-frame waits begun at the same game time in the same frame.
  struct Run {
    double due;
    long frame;
    std::size_t count;
  };
  // A timed wait.
  struct Timed {
    double due;
    std::uint64_t seq;
    std::uint32_t index;
    std::uint32_t serial;
  };

  static constexpr std::uint32_t kPageBits = 10;
  static constexpr std::uint32_t kPageSize = 1u << kPageBits;

  Slot& At(std::uint32_t index) { return pages_[index >> kPageBits][index & (kPageSize - 1)]; }
  const Slot& At(std::uint32_t index) const {
    return pages_[index >> kPageBits][index & (kPageSize - 1)];
  }
  bool Queued(std::uint32_t index, std::uint32_t serial) const;
  std::uint32_t Allocate(Script& owner);
  TaskHandle Launch(std::uint32_t index);
  void Run(std::uint32_t index, double now);
  void Free(std::uint32_t index);
  void Enqueue(std::uint32_t index, TaskWait wait, double now);
  void PushReady(Ready r, double now);
  void GrowRing();
  Ready PopReady();
  void Prefetch(std::size_t ready) const;

  std::vector<std::unique_ptr<Slot[]>> pages_;
  std::uint32_t slotCount_ = 0;
  std::vector<std::uint32_t> free_;
  // Next-frame waits: a ring buffer (capacity a power of two) and its runs.
  std::vector<Ready> ring_;
  std::size_t ringHead_ = 0;
  std::size_t ringSize_ = 0;
  std::vector<struct Run> runs_;
  std::vector<Timed> timed_;     // min-heap on (due, seq)
  std::vector<Timed> dueTimed_;  // reused buffer
  std::uint64_t seq_ = 0;
  std::size_t live_ = 0;
  long frame_ = 0;  // frame of the start call or pass in progress
};
