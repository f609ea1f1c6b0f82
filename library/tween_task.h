#pragma once
// The stepping loop shared by the value tweens. Op is an operation class that grants this
// template access and provides:
//   Value Interpolate(float t) const;   // lerp(startValue, endValue, t)
//   bool WriteStep(const Value& v);     // one write; false when the target is gone (task ends)
//   bool WriteEnd();                    // the exact end; false when the target is gone
//   bool Alive() const;                 // only read when Op::kTestsTargetAtStart is true
// and the fields duration, delay and OnComplete. TweenOperation<Op> below gives Execute() and the
// defaults of Alive and kTestsTargetAtStart; ValueTween (value_tween.h) gives all the rest to the
// tweens of one target.

#include <algorithm>
#include <limits>
#include <memory>

#include "library/quento_operation.h"
#include "platform/core/time.h"
#include "platform/scene/frame_task.h"

namespace QuentoUtilities::detail {

// One frame of progress over `duration`. A duration of 0 or less jumps to the end, so that
// it never divides by zero.
inline float Advance(float t, float duration) {
  if (!(duration > 0.0f)) return 1.0f;
  return std::min(t + Time::DeltaTime() / duration, 1.0f);
}

template <class Op>
class TweenTask final : public SteppedTask {
 public:
  explicit TweenTask(const Op& op) : op_(op) {}

  TaskWait Step() override {
    if (!started_) {
      started_ = true;
      if constexpr (Op::kTestsTargetAtStart)
        if (!op_.Alive()) return TaskWait::Finish();
      t_ = 0.0f;
      if (op_.delay > 0.0f) return TaskWait::For(op_.delay);
    }
    if (t_ < 1.0f) {
      t_ = AdvanceCached();
      return op_.WriteStep(op_.Interpolate(t_)) ? TaskWait::Next() : TaskWait::Finish();
    }
    if (op_.WriteEnd() && op_.OnComplete) op_.OnComplete();
    return TaskWait::Finish();
  }

 private:
  // Advance() with the quotient frame time / duration kept while the frame time stays the same:
  // the same values, without a division per step.
  float AdvanceCached() {
    if (!(op_.duration > 0.0f)) return 1.0f;
    const float dt = Time::DeltaTime();
    if (!(dt == lastDt_)) {
      lastDt_ = dt;
      perFrame_ = dt / op_.duration;
    }
    return std::min(t_ + perFrame_, 1.0f);
  }

  Op op_;
  float t_ = 0.0f;
  float lastDt_ = std::numeric_limits<float>::quiet_NaN();
  float perFrame_ = 0.0f;
  bool started_ = false;
};

// Base of an operation run by TweenTask<Op> (Op derives from it): Execute() gives the task
// holding a copy of the operation, and the target is not tested before the first step unless Op
// hides these two defaults.
template <class Op>
class TweenOperation : public IQuentoOperation {
 public:
  std::unique_ptr<SteppedTask> Execute() override {
    return std::make_unique<TweenTask<Op>>(static_cast<const Op&>(*this));
  }

 protected:
  TweenOperation() = default;

 private:
  friend class TweenTask<Op>;
  static constexpr bool kTestsTargetAtStart = false;
  bool Alive() const { return true; }
};

}  // namespace QuentoUtilities::detail
