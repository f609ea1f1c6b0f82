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
