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
// that float frame times summing to a hair under the wait do not cost an extra frame. Shorter
// waits are next-frame waits.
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
  for (std::uint32_t i = 0; i < slotCount_; ++i)
    if (At(i).serial != 0 && !At(i).running) Free(i);
}

std::uint32_t TaskScheduler::Allocate(Script& owner) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = slotCount_++;
    if ((index >> kPageBits) >= pages_.size())
      pages_.push_back(std::make_unique<Slot[]>(kPageSize));
  }
  Slot& s = At(index);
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
  At(index).task = task.Release().address();
  return Launch(index);
}

TaskHandle TaskScheduler::Start(Script& owner, std::unique_ptr<SteppedTask> task) {
  if (!task) return {};
  const std::uint32_t index = Allocate(owner);
  At(index).task = task.release();
  At(index).stepped = true;
  return Launch(index);
}

TaskHandle TaskScheduler::Launch(std::uint32_t index) {
  const TaskHandle handle{index, At(index).serial};
  frame_ = Time::FrameCount();
  Run(index, Time::GameTime());
  return handle;
}

void TaskScheduler::Run(std::uint32_t index, double now) {
  // A step may start tasks and so add pages: take the slot again afterwards (pages never move).
  Slot& s = At(index);
  s.running = true;
  TaskWait wait;
  if (s.stepped) {
    try {
      wait = static_cast<SteppedTask*>(s.task)->Step();
    } catch (...) {  // ends the task as an exception ends a routine
      Log::Error("A frame task ended with " + detail::DescribeCurrentException());
      wait = TaskWait::Finish();
    }
  } else {
    auto h = FrameTask::Handle::from_address(s.task);
    h.resume();
    wait = h.done() ? TaskWait::Finish() : h.promise().wait;
  }
  s.running = false;
  if (s.stopped || wait.kind == TaskWait::Kind::Done) {
    Free(index);
    return;
  }
  Enqueue(index, wait, now);
}

inline void TaskScheduler::Enqueue(std::uint32_t index, TaskWait wait, double now) {
  const std::uint32_t serial = At(index).serial;
  if (wait.kind == TaskWait::Kind::Seconds && wait.seconds > kDueEpsilon) {
    timed_.push_back(Timed{now + static_cast<double>(wait.seconds), ++seq_, index, serial});
    std::push_heap(timed_.begin(), timed_.end(), Later<Timed>);
  } else {
    PushReady(Ready{index, serial}, now);  // a next-frame wait is due at the moment it began
  }
}

void TaskScheduler::GrowRing() {
  std::vector<Ready> grown(std::max<std::size_t>(16, ring_.size() * 2));
  for (std::size_t i = 0; i < ringSize_; ++i)
    grown[i] = ring_[(ringHead_ + i) & (ring_.size() - 1)];
  ring_.swap(grown);
  ringHead_ = 0;
}

inline void TaskScheduler::PushReady(Ready r, double now) {
  if (ringSize_ == ring_.size()) GrowRing();
  ring_[(ringHead_ + ringSize_) & (ring_.size() - 1)] = r;
  ++ringSize_;
  if (!runs_.empty() && runs_.back().due == now && runs_.back().frame == frame_) {
    ++runs_.back().count;
  } else {
    runs_.push_back({now, frame_, 1});
  }
}

inline TaskScheduler::Ready TaskScheduler::PopReady() {
  const Ready r = ring_[ringHead_];
  ringHead_ = (ringHead_ + 1) & (ring_.size() - 1);
  --ringSize_;
  // Runs are few (one per moment with pending waits): drop an emptied one at once.
  if (--runs_.front().count == 0) runs_.erase(runs_.begin());
  return r;
}

void TaskScheduler::Free(std::uint32_t index) {
  Slot& s = At(index);
  if (s.owner) {
    auto& list = s.owner->tasks_;
    const std::uint32_t moved = list.back();
    list[s.ownerPos] = moved;
    At(moved).ownerPos = s.ownerPos;
    list.pop_back();
  }
  void* task = s.task;
  const bool stepped = s.stepped;
  s = Slot{};
  free_.push_back(index);
  --live_;
  // Destroyed last: a destructor may start or stop other tasks.
  if (!task) return;
  if (stepped)
    delete static_cast<SteppedTask*>(task);
  else
    FrameTask::Handle::from_address(task).destroy();
}

void TaskScheduler::Stop(TaskHandle handle) {
  if (handle.serial == 0 || handle.index >= slotCount_) return;
  Slot& s = At(handle.index);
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
  for (std::uint32_t index : tasks) Stop(TaskHandle{index, At(index).serial});
}

bool TaskScheduler::IsRunning(TaskHandle handle) const {
  if (handle.serial == 0 || handle.index >= slotCount_) return false;
  const Slot& s = At(handle.index);
  return s.serial == handle.serial && !s.stopped;
}

bool TaskScheduler::Queued(std::uint32_t index, std::uint32_t serial) const {
  if (index >= slotCount_) return false;
  const Slot& s = At(index);
  return s.serial == serial && !s.stopped;
}

void TaskScheduler::Prefetch(std::size_t ready) const {
  // Long queues are memory bound: fetch the slots and then the tasks a few entries ahead.
  constexpr std::size_t kTaskAhead = 8, kSlotAhead = 16;
  const std::size_t mask = ring_.size() - 1;
  if (ready > kSlotAhead) {
    const Ready& r = ring_[(ringHead_ + kSlotAhead) & mask];
    if (r.index < slotCount_) __builtin_prefetch(&At(r.index));
  }
  if (ready > kTaskAhead) {
    const Ready& r = ring_[(ringHead_ + kTaskAhead) & mask];
    if (r.index < slotCount_ && At(r.index).task) __builtin_prefetch(At(r.index).task);
  }
}

void TaskScheduler::ResumeDue(double now) {
  const long frame = Time::FrameCount();
  frame_ = frame;
  // Next-frame waits begun in an earlier frame: a prefix of the ring. Waits begun during this
  // frame, before or during this pass, belong to the next frame.
  std::size_t ready = 0;
  for (std::size_t r = 0; r < runs_.size() && runs_[r].frame < frame; ++r) ready += runs_[r].count;
  dueTimed_.clear();
  while (!timed_.empty() && timed_.front().due <= now + kDueEpsilon) {
    std::pop_heap(timed_.begin(), timed_.end(), Later<Timed>);
    dueTimed_.push_back(timed_.back());
    timed_.pop_back();
  }
  // Merge by due time. On a tie the timed wait goes first: it began at an earlier game time
  // than the next-frame waits of that moment.
  std::size_t j = 0;
  while (ready > 0 || j < dueTimed_.size()) {
    if (ready > 0 && (j >= dueTimed_.size() || runs_.front().due < dueTimed_[j].due)) {
      Prefetch(ready);
      const Ready r = PopReady();
      --ready;
      if (Queued(r.index, r.serial)) Run(r.index, now);
    } else {
      const Timed& t = dueTimed_[j++];
      if (Queued(t.index, t.serial)) Run(t.index, now);
    }
  }
}
