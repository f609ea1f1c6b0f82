#pragma once
// Frame tasks: routines owned by a script and resumed by the frame.
//
//   FrameTask Blink(SceneNode& n) { while (true) { n.SetActive(!n.ActiveSelf()); co_await
//   WaitSeconds{0.5f}; } } script.StartTask(Blink(node));
//
// Starting a task runs it at once up to its first wait. A wait is the next frame or N seconds of
// game time (N <= 0 means the next frame). The library's tweens use SteppedTask, a lighter form
// with the same rules: each Step() does one step and says how long to wait before the next.

#include <cstdint>
#include <exception>
#include <utility>

#include "platform/core/coroutine.h"

// What a task asks for after one step: to end, the next frame, or a wait of some seconds of game
// time (0 or less means the next frame). One float, so that a step returns it in a register.
class TaskWait {
 public:
  static constexpr TaskWait Finish() { return TaskWait(-1.0f); }
  static constexpr TaskWait Next() { return TaskWait(0.0f); }
  static constexpr TaskWait For(float s) { return TaskWait(s > 0.0f ? s : 0.0f); }

  constexpr bool IsDone() const { return value_ < 0.0f; }
  constexpr bool IsNextFrame() const { return value_ == 0.0f; }
  // The seconds of a timed wait (0 for the others).
  constexpr float seconds() const { return value_ > 0.0f ? value_ : 0.0f; }

 private:
  constexpr explicit TaskWait(float value) : value_(value) {}
  float value_;  // < 0: done; 0: next frame; > 0: seconds
};

// Identifies one started task. Empty when nothing was started (a refused call).
struct TaskHandle {
  std::uint32_t index = 0;
  std::uint32_t serial = 0;  // process-wide unique per started task; 0 = empty

  bool IsEmpty() const { return serial == 0; }
  explicit operator bool() const { return serial != 0; }
  friend bool operator==(const TaskHandle&, const TaskHandle&) = default;
};

class TaskScheduler;

// A task driven by a virtual step instead of a coroutine frame.
class SteppedTask {
 public:
  virtual ~SteppedTask() = default;
  // Runs one step; the first call happens inside the start call.
  virtual TaskWait Step() = 0;

 protected:
  // The scheduler's loop over a stretch of next-frame waits of tasks of one class.
  using PassLoop = void (*)(TaskScheduler& scheduler, std::uint8_t kind);

 private:
  friend class TaskScheduler;
  // The loop of this task's class (SteppedTaskOf, task_scheduler.h, gives one); nullptr: the loop
  // that steps any task through its virtual Step.
  virtual PassLoop Loop() const { return nullptr; }
};

// Coroutine return type of a frame task routine.
class FrameTask {
 public:
  struct promise_type {
    TaskWait wait = TaskWait::Finish();

    FrameTask get_return_object() {
      return FrameTask(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() { wait = TaskWait::Finish(); }
    void unhandled_exception();
  };
  using Handle = coro::coroutine_handle<promise_type>;

  FrameTask() = default;
  explicit FrameTask(Handle h) : handle_(h) {}
  FrameTask(FrameTask&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  FrameTask& operator=(FrameTask&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  FrameTask(const FrameTask&) = delete;
  FrameTask& operator=(const FrameTask&) = delete;
  ~FrameTask() {
    if (handle_) handle_.destroy();
  }

  bool Valid() const { return static_cast<bool>(handle_); }
  // Gives up ownership of the coroutine frame (to the scheduler).
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  Handle handle_;
};

// co_await NextFrame{}: resume in the next frame, after its per-frame hooks.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(FrameTask::Handle h) const noexcept { h.promise().wait = TaskWait::Next(); }
  void await_resume() const noexcept {}
};

// co_await WaitSeconds{s}: resume in the first frame at which s seconds of game time have passed.
struct WaitSeconds {
  float seconds = 0.0f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(FrameTask::Handle h) const noexcept {
    h.promise().wait = TaskWait::For(seconds);
  }
  void await_resume() const noexcept {}
};
