#pragma once
// The contract of every tween of the library: an operation object that builds the task which
// performs it. The facade Quento builds operations and runs their tasks on the TaskHost.

#include <functional>
#include <memory>

#include "platform/scene/frame_task.h"

namespace QuentoUtilities {

// A callback without arguments (on-complete).
using Callback = std::function<void()>;
// A callback receiving the interpolated value of Float::Interpolation.
using FloatCallback = std::function<void(float)>;

// An on-complete callback as an operation keeps it: one shared pointer, empty when none, so
// that a running tween carries 16 bytes for it instead of a whole std::function, and copies of
// an operation share the caller's callback.
class StoredCallback {
 public:
  StoredCallback() = default;
  StoredCallback(Callback fn)  // NOLINT(google-explicit-constructor): stores any callback
      : fn_(fn ? std::make_shared<const Callback>(std::move(fn)) : nullptr) {}

  explicit operator bool() const { return fn_ != nullptr; }
  void operator()() const { (*fn_)(); }

 private:
  std::shared_ptr<const Callback> fn_;
};

// One tween: Execute() returns a new task that performs it when run. Each call gives an
// independent task holding its own copy of the operation.
class IQuentoOperation {
 public:
  virtual ~IQuentoOperation() = default;
  virtual std::unique_ptr<SteppedTask> Execute() = 0;

 protected:
  IQuentoOperation() = default;
  IQuentoOperation(const IQuentoOperation&) = default;
  IQuentoOperation& operator=(const IQuentoOperation&) = default;
};

}  // namespace QuentoUtilities
