#pragma once
// Scripts that record their hooks into one call log ("a.create", "a.first", "a.step", "a.frame",
// "a.after"), and the points of a frame at which a test makes something happen.

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/engine.h"
#include "platform/scene/script.h"

// The hooks of every recorder, in the order they ran.
inline std::vector<std::string>& HookCalls() {
  static std::vector<std::string> calls;
  return calls;
}

enum class Hook { Create, First, Step, Frame, After };

struct Recorder : Script {
  Recorder() = default;
  // Labelled (and disabled) from the start, so that its creation hook already reads them.
  explicit Recorder(std::string l, bool enabled = true) : label(std::move(l)) {
    SetEnabled(enabled);
  }

  std::string label = "r";
  // Runs once, inside that hook, after the hook is recorded.
  std::map<Hook, std::function<void()>> once;

  void OnCreate() override { Record(Hook::Create, ".create"); }
  void OnFirstFrame() override { Record(Hook::First, ".first"); }
  void OnPhysicsStep() override { Record(Hook::Step, ".step"); }
  void OnFrame() override { Record(Hook::Frame, ".frame"); }
  void OnAfterFrame() override { Record(Hook::After, ".after"); }

 private:
  void Record(Hook hook, const char* what) {
    HookCalls().push_back(label + what);
    auto it = once.find(hook);
    if (it == once.end()) return;
    std::function<void()> action = std::move(it->second);
    once.erase(it);
    action();
  }
};

// A recorder of a class that runs before the others.
struct EarlyRecorder : Recorder {
  using Recorder::Recorder;
  static constexpr int kExecutionOrder = -50;
};

// Where in a frame (or before it) a test acts.
enum class When { Outside, FirstFrame, PhysicsStep, UiAction, Frame, Task, AfterFrame };

inline const char* WhenName(When w) {
  switch (w) {
    case When::Outside:
      return "BeforeTheFrame";
    case When::FirstFrame:
      return "InAFirstFrameHook";
    case When::PhysicsStep:
      return "InAPhysicsStepHook";
    case When::UiAction:
      return "InAUiAction";
    case When::Frame:
      return "InAPerFrameHook";
    case When::Task:
      return "InAFrameTask";
    case When::AfterFrame:
      return "InAnAfterFrameHook";
  }
  return "?";
}

inline void PrintTo(When when, std::ostream* os) {
  *os << WhenName(when);
}

inline FrameTask RunNextFrame(std::function<void()> action) {
  co_await NextFrame{};
  action();
}

// Makes `action` happen at `when`: now (Outside), in a hook of `driver`, in a UI action or in a
// task of `driver` in the next frame.
inline void At(When when, Recorder& driver, std::function<void()> action) {
  switch (when) {
    case When::Outside:
      action();
      return;
    case When::FirstFrame:
      driver.once[Hook::First] = std::move(action);
      return;
    case When::PhysicsStep:
      driver.once[Hook::Step] = std::move(action);
      return;
    case When::UiAction:
      driver.Node().GetEngine().QueueUiAction(std::move(action));
      return;
    case When::Frame:
      driver.once[Hook::Frame] = std::move(action);
      return;
    case When::Task:
      driver.StartTask(RunNextFrame(std::move(action)));
      return;
    case When::AfterFrame:
      driver.once[Hook::After] = std::move(action);
      return;
  }
}
