#pragma once
// The stepping loop shared by the value tweens. Op is an operation class that grants this
// template access and provides:
//   bool WriteStep(float t);            // writes lerp(startValue, endValue, t); false when the
//                                       // target is gone (the task ends)
//   bool WriteEnd();                    // the exact end; false when the target is gone
//   bool Alive() const;                 // only read when Op::kTestsTargetAtStart is true
// and the fields duration, delay and OnComplete. TweenOperation<Op> below gives Execute() and the
// defaults of Alive and kTestsTargetAtStart; ValueTween (value_tween.h) gives all the rest to the
// tweens of one target.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "library/quento_operation.h"
#include "platform/core/time.h"
#include "platform/scene/task_scheduler.h"

namespace QuentoUtilities::detail {

// One frame of progress over `duration`: the frame time, also inside a physics step. A duration
// of 0 or less jumps to the end, so that it never divides by zero.
inline float Advance(float t, float duration) {
  if (!(duration > 0.0f)) return 1.0f;
  return std::min(t + Time::FrameTime() / duration, 1.0f);
}

template <class Op>
class TweenTask final : public SteppedTaskOf<TweenTask<Op>> {
 public:
  explicit TweenTask(const Op& op) : op_(op) {}

  TaskWait Step() override {
    if (t_ < 1.0f) [[likely]] {  // the steady state first; false before the start (t_ is NaN)
      t_ = Advance(t_, op_.duration);
      return op_.WriteStep(t_) ? TaskWait::Next() : TaskWait::Finish();
    }
    return StepAtAnEdge();
  }

 private:
  // A step outside the steady state: the first one, or the one after the last write of a value.
  TaskWait StepAtAnEdge() {
    if (std::isnan(t_)) return Begin();
    if (op_.WriteEnd() && op_.OnComplete) op_.OnComplete();
    return TaskWait::Finish();
  }

  // The first step, inside the start call: the delay, or at once the first write.
  TaskWait Begin() {
    if constexpr (Op::kTestsTargetAtStart)
      if (!op_.Alive()) return TaskWait::Finish();
    t_ = 0.0f;
    if (op_.delay > 0.0f) return TaskWait::For(op_.delay);
    return Step();
  }

  float t_ = std::numeric_limits<float>::quiet_NaN();  // progress 0..1; NaN until the start
  Op op_;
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
