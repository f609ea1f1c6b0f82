#pragma once
// The contract of every tween of the library: an operation object that builds the task which
// performs it. The facade Quento builds operations and runs their tasks on the TaskHost.

#include <functional>
#include <memory>
#include <utility>

#include "platform/scene/frame_task.h"

namespace QuentoUtilities {

// A callback without arguments (on-complete).
using Callback = std::function<void()>;
// A callback receiving the interpolated value of Float::Interpolation.
using FloatCallback = std::function<void(float)>;

// An on-complete callback as an operation keeps it: one pointer to a shared, counted copy,
// empty when none, so that a running tween carries 8 bytes for it instead of a whole
// std::function, and copies of an operation share the caller's callback. Counted without
// atomics: tweens live on the main thread.
class StoredCallback {
 public:
  StoredCallback() = default;
  StoredCallback(Callback fn)  // NOLINT(google-explicit-constructor): stores any callback
      : shared_(fn ? new Shared{1, std::move(fn)} : nullptr) {}
  StoredCallback(const StoredCallback& o) : shared_(o.shared_) {
    if (shared_) ++shared_->refs;
  }
  StoredCallback(StoredCallback&& o) noexcept : shared_(std::exchange(o.shared_, nullptr)) {}
  StoredCallback& operator=(StoredCallback o) noexcept {
    std::swap(shared_, o.shared_);
    return *this;
  }
  ~StoredCallback() {
    if (shared_ && --shared_->refs == 0) delete shared_;
  }

  explicit operator bool() const { return shared_ != nullptr; }
  void operator()() const { shared_->fn(); }

 private:
  struct Shared {
    long refs;
    Callback fn;
  };
  Shared* shared_ = nullptr;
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
