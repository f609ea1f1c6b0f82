#include "platform/scene/task_scheduler.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/scene/script.h"

namespace {
// Process-wide so that a handle of a destroyed engine never matches a task of a later one.
std::uint32_t NextSerial() {
  static std::uint32_t serial = 0;
  if (++serial == 0) ++serial;
  return serial;
}

// Timed waits that end within this margin of the frame's game time are due in that frame, so
// that float frame times summing to a hair under the wait do not cost an extra frame.
constexpr double kDueEpsilon = 1e-5;

template <class E>
bool Later(const E& a, const E& b) {
  return a.due != b.due ? a.due > b.due : a.seq > b.seq;
}
}  // namespace

void FrameTask::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("A frame task ended with an exception: ") + e.what());
  } catch (...) {
    Log::Error("A frame task ended with an unknown exception");
  }
  wait = TaskWait::Finish();
}

TaskScheduler::~TaskScheduler() {
  for (std::uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].serial != 0 && !slots_[i].running) Free(i);
}

std::uint32_t TaskScheduler::Allocate(Script& owner) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& s = slots_[index];
  s = Slot{};
  s.serial = NextSerial();
  s.owner = &owner;
  s.ownerPos = static_cast<std::uint32_t>(owner.tasks_.size());
  owner.tasks_.push_back(index);
  ++live_;
  return index;
}

TaskHandle TaskScheduler::Start(Script& owner, FrameTask task) {
  if (!task.Valid()) return {};
  const std::uint32_t index = Allocate(owner);
  slots_[index].coroutine = task.Release().address();
  return Launch(index);
}

TaskHandle TaskScheduler::Start(Script& owner, std::unique_ptr<SteppedTask> task) {
  if (!task) return {};
  const std::uint32_t index = Allocate(owner);
  slots_[index].stepped = task.release();
  return Launch(index);
}

TaskHandle TaskScheduler::Launch(std::uint32_t index) {
  const TaskHandle handle{index, slots_[index].serial};
  Run(index, Time::GameTime());
  return handle;
}

void TaskScheduler::Run(std::uint32_t index, double now) {
  slots_[index].running = true;
  TaskWait wait;
  // The slot vector may grow while the step runs (it may start tasks): re-index afterwards.
  if (SteppedTask* stepped = slots_[index].stepped) {
    wait = stepped->Step();
  } else {
    auto h = FrameTask::Handle::from_address(slots_[index].coroutine);
    h.resume();
    wait = h.done() ? TaskWait::Finish() : h.promise().wait;
  }
  Slot& s = slots_[index];
  s.running = false;
  if (s.stopped || wait.kind == TaskWait::Kind::Done) {
    Free(index);
    return;
  }
  Enqueue(index, wait, now);
}

void TaskScheduler::Enqueue(std::uint32_t index, TaskWait wait, double now) {
  const Entry e{now, ++seq_, index, slots_[index].serial};
  if (wait.kind == TaskWait::Kind::Seconds && wait.seconds > 0.0f) {
    Entry timed = e;
    timed.due = now + static_cast<double>(wait.seconds);
    timed_.push_back(timed);
    std::push_heap(timed_.begin(), timed_.end(), Later<Entry>);
  } else {
    nextFrame_.push_back(e);  // a next-frame wait is due at the moment it began
  }
}

void TaskScheduler::Free(std::uint32_t index) {
  Slot& s = slots_[index];
  if (s.owner) {
    auto& list = s.owner->tasks_;
    const std::uint32_t moved = list.back();
    list[s.ownerPos] = moved;
    slots_[moved].ownerPos = s.ownerPos;
    list.pop_back();
  }
  void* coroutine = s.coroutine;
  SteppedTask* stepped = s.stepped;
  s = Slot{};
  free_.push_back(index);
  --live_;
  // Destroyed last: a destructor may start or stop other tasks.
  if (coroutine) FrameTask::Handle::from_address(coroutine).destroy();
  delete stepped;
}

void TaskScheduler::Stop(TaskHandle handle) {
  if (handle.serial == 0 || handle.index >= slots_.size()) return;
  Slot& s = slots_[handle.index];
  if (s.serial != handle.serial || s.stopped) return;
  if (s.running) {
    s.stopped = true;  // freed when its step returns
    return;
  }
  Free(handle.index);
}

void TaskScheduler::StopAll(Script& owner) {
  // Copy: stopping edits the owner's list.
  const std::vector<std::uint32_t> tasks = owner.tasks_;
  for (std::uint32_t index : tasks) Stop(TaskHandle{index, slots_[index].serial});
}

bool TaskScheduler::IsRunning(TaskHandle handle) const {
  if (handle.serial == 0 || handle.index >= slots_.size()) return false;
  const Slot& s = slots_[handle.index];
  return s.serial == handle.serial && !s.stopped;
}

void TaskScheduler::ResumeDue(double now) {
  current_.clear();
  current_.swap(nextFrame_);  // waits begun during this pass belong to the next frame
  dueTimed_.clear();
  while (!timed_.empty() && timed_.front().due <= now + kDueEpsilon) {
    std::pop_heap(timed_.begin(), timed_.end(), Later<Entry>);
    dueTimed_.push_back(timed_.back());
    timed_.pop_back();
  }
  // Both lists are sorted by (due, seq): merge them.
  std::size_t i = 0, j = 0;
  while (i < current_.size() || j < dueTimed_.size()) {
    Entry e;
    if (j >= dueTimed_.size() ||
        (i < current_.size() && !Later(current_[i], dueTimed_[j]))) {
      e = current_[i++];
    } else {
      e = dueTimed_[j++];
    }
    if (e.index < slots_.size() && slots_[e.index].serial == e.serial && !slots_[e.index].stopped)
      Run(e.index, now);
  }
  current_.clear();
}
