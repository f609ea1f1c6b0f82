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
  for (std::uint32_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].serial != 0 && !slots_[i].running) Free(i);
}

std::uint32_t TaskScheduler::Allocate(Script& owner, void* task, std::uint8_t kind) {
  std::uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    if (slots_.size() == slots_.capacity()) {
      // Grown by half, not doubled, to keep the room held beyond the tasks alive small.
      const std::size_t room = slots_.size() + slots_.size() / 2 + 16;
      slots_.reserve(room);
      owners_.reserve(room);
    }
    slots_.emplace_back();
    owners_.emplace_back();
  }
  Slot& s = slots_[index];
  s = Slot{};
  s.task = task;
  s.serial = NextSerial();
  s.kind = kind;
  owners_[index] = {&owner, static_cast<std::uint32_t>(owner.tasks_.size())};
  owner.tasks_.push_back(index);
  ++live_;
  if (kind != kFrameKind) ++liveStepped_;
  return index;
}

TaskHandle TaskScheduler::Start(Script& owner, FrameTask task) {
  if (!task.Valid()) return {};
  return Launch(Allocate(owner, task.Release().address(), kFrameKind));
}

TaskHandle TaskScheduler::Start(Script& owner, std::unique_ptr<SteppedTask> task) {
  if (!task) return {};
  const std::uint8_t kind = KindOf(task->Loop());
  return Launch(Allocate(owner, task.release(), kind));
}

// The kind of the tasks of a class with this pass loop: its place in loops_, added on first use
// (up to 256 kinds; the others are stepped through the vtable).
std::uint8_t TaskScheduler::KindOf(SteppedTask::PassLoop loop) {
  if (!loop) return kVirtualKind;
  for (std::size_t k = kVirtualKind + 1; k < loops_.size(); ++k)
    if (loops_[k] == loop) return static_cast<std::uint8_t>(k);
  if (loops_.size() > 0xff) return kVirtualKind;
  loops_.push_back(loop);
  return static_cast<std::uint8_t>(loops_.size() - 1);
}

TaskHandle TaskScheduler::Launch(std::uint32_t index) {
  const TaskHandle handle{index, slots_[index].serial};
  frame_ = Time::FrameCount();
  Resume(index, Time::GameTime());
  return handle;
}

// Resumes a coroutine up to its next wait or its end.
TaskWait TaskScheduler::ResumeFrame(void* frame) {
  auto h = FrameTask::Handle::from_address(frame);
  h.resume();
  return h.done() ? TaskWait::Finish() : h.promise().wait;
}

// One step of the task in slot `index`: a virtual step or a coroutine resumption. A step may
// start tasks and so move the table, and it may stop this very task, which then ends when the
// step returns.
inline TaskWait TaskScheduler::StepOnce(std::uint32_t index) {
  Slot& s = slots_[index];
  s.running = true;
  const TaskWait wait = s.kind == kFrameKind ? ResumeFrame(s.task) : StepStepped(s.task);
  slots_[index].running = false;
  return wait;
}

// One step of a stepped task; a step that throws ends the task as an exception ends a routine.
TaskWait TaskScheduler::StepStepped(void* task) {
  try {
    return static_cast<SteppedTask*>(task)->Step();
  } catch (...) {
    Log::Error("A frame task ended with " + detail::DescribeCurrentException());
    return TaskWait::Finish();
  }
}

void TaskScheduler::Resume(std::uint32_t index, double now) {
  AfterStep(index, StepOnce(index), now);
}

// Ends the task, or queues its next wait.
void TaskScheduler::AfterStep(std::uint32_t index, TaskWait wait, double now) {
  const Slot& s = slots_[index];
  if (s.stopped || wait.IsDone()) {
    Free(index);
  } else if (wait.seconds() > kDueEpsilon) {
    timed_.push_back(Timed{now + static_cast<double>(wait.seconds()), ++seq_, index, s.serial});
    std::push_heap(timed_.begin(), timed_.end(), Later<Timed>);
  } else {
    PushReady(Ready{index, s.serial}, now);  // a next-frame wait is due at the moment it began
  }
}

// Makes open_ the run of the moment `now` in frame_, closing the one of an earlier moment.
void TaskScheduler::OpenRun(double now) {
  if (open_.due == now && open_.frame == frame_) return;
  if (!open_.waits.empty()) {
    closed_.push_back(std::move(open_));
    open_.waits = std::move(spare_);
    open_.waits.clear();
    spare_ = {};
  }
  open_.due = now;
  open_.frame = frame_;
}

inline void TaskScheduler::PushReady(Ready r, double now) {
  OpenRun(now);
  open_.waits.push_back(r);
}

void TaskScheduler::Free(std::uint32_t index) {
  Slot& s = slots_[index];
  OwnerLink& link = owners_[index];
  if (link.owner) {
    auto& list = link.owner->tasks_;
    const std::uint32_t moved = list.back();
    list[link.pos] = moved;
    owners_[moved].pos = link.pos;
    list.pop_back();
  }
  void* task = s.task;
  const bool stepped = s.kind != kFrameKind;
  s = Slot{};
  link = OwnerLink{};
  free_.push_back(index);
  --live_;
  if (stepped) --liveStepped_;
  // Destroyed last: a destructor may start or stop other tasks.
  if (!task) return;
  if (stepped)
    delete static_cast<SteppedTask*>(task);
  else
    FrameTask::Handle::from_address(task).destroy();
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
  return Queued(handle.index, handle.serial);
}

bool TaskScheduler::Queued(std::uint32_t index, std::uint32_t serial) const {
  if (serial == 0 || index >= slots_.size()) return false;
  const Slot& s = slots_[index];
  return s.serial == serial && !s.stopped;
}

// Resumes the next-frame waits of one earlier moment, in the order they began. The waits their
// steps begin join the run of this moment, behind those begun earlier in this frame.
void TaskScheduler::ResumeRun(const std::vector<Ready>& waits, double now) {
  OpenRun(now);
  // Room for every wait to come back, grown by doubling so that a rising number of tasks costs
  // no allocation per frame.
  std::vector<Ready>& next = open_.waits;
  if (next.capacity() < next.size() + waits.size())
    next.reserve(std::max(next.size() + waits.size(), 2 * next.capacity()));
  // Each stretch of waits of one kind of task is resumed in that kind's loop; one try block for
  // the whole run: a stepped task whose step throws ends as StepStepped ends it, and the pass
  // goes on with the next wait. The run is not edited during its pass.
  next_ = waits.data();
  end_ = next_ + waits.size();
  now_ = now;
  while (next_ < end_) {
    try {
      while (next_ < end_) {
        const Slot& s = slots_[next_->index];
        if (s.serial != next_->serial) {
          ++next_;  // a task that has ended
          continue;
        }
        const std::uint8_t kind = s.kind;
        loops_[kind](*this, kind);
      }
    } catch (...) {
      FailStep(*next_);
      ++next_;
    }
  }
}

void TaskScheduler::ResumeFrames(TaskScheduler& scheduler, std::uint8_t kind) {
  scheduler.ResumeKind(kind, &ResumeFrame);
}

void TaskScheduler::ResumeVirtual(TaskScheduler& scheduler, std::uint8_t kind) {
  scheduler.ResumeKind(kind, [](void* task) { return static_cast<SteppedTask*>(task)->Step(); });
}

// Inside the pass's catch block: ends the task of `r` if its step threw (a routine's exception
// ends inside the routine), else lets the exception go on.
void TaskScheduler::FailStep(const Ready& r) {
  Slot& s = slots_[r.index];
  if (s.serial != r.serial || !s.running) throw;
  s.running = false;
  Log::Error("A frame task ended with " + detail::DescribeCurrentException());
  Free(r.index);
}

// Moves the timed waits that are over at `now` into dueTimed_, in due order.
void TaskScheduler::CollectDueTimed(double now) {
  dueTimed_.clear();
  while (!timed_.empty() && timed_.front().due <= now + kDueEpsilon) {
    std::pop_heap(timed_.begin(), timed_.end(), Later<Timed>);
    dueTimed_.push_back(timed_.back());
    timed_.pop_back();
  }
}

void TaskScheduler::ResumeDue(double now) {
  frame_ = Time::FrameCount();
  // Next-frame waits begun in an earlier frame: the closed runs. Waits begun during this frame,
  // before or during this pass, belong to the next frame.
  if (open_.frame < frame_) OpenRun(now);
  std::size_t due = 0;
  while (due < closed_.size() && closed_[due].frame < frame_) ++due;
  CollectDueTimed(now);
  // Merge by due time, a whole run at a time: its waits share one moment. On a tie the timed
  // wait goes first: it began at an earlier game time than the next-frame waits of that moment.
  std::size_t runs = 0, j = 0;
  while (runs < due || j < dueTimed_.size()) {
    if (runs < due && (j >= dueTimed_.size() || closed_[runs].due < dueTimed_[j].due)) {
      std::vector<Ready> waits = std::move(closed_[runs++].waits);
      ResumeRun(waits, now);
      waits.clear();
      if (waits.capacity() > spare_.capacity()) spare_ = std::move(waits);
    } else {
      const Timed& t = dueTimed_[j++];
      if (Queued(t.index, t.serial)) Resume(t.index, now);
    }
  }
  closed_.erase(closed_.begin(), closed_.begin() + static_cast<std::ptrdiff_t>(runs));
}
