/*
 * Animates a node's scale in two phases as a task that steps through stages. The constructor only
 * reads the start scale; BounceTask copies the operation, waits out the delay, then writes one
 * blended scale per step, first towards value1 and then towards value2. Each phase closes with a
 * write of its exact end value. If the node is gone, the next write ends the task without
 * OnComplete.
 */
#include "library/move_bounce.h"

#include "library/tween_task.h"

namespace QuentoUtilities::Move {

Bounce::Bounce(SceneNode& _target, Vec3 _value1, Vec3 _value2, float _duration1, float _duration2,
               float _delay, Callback _onComplete, bool isFrom0)
    : startValue(isFrom0 ? Vec3::Zero() : _target.LocalScale()),
      OnComplete(std::move(_onComplete)),
      target(&_target),
      value1(_value1),
      value2(_value2),
      duration1(_duration1),
      duration2(_duration2),
      delay(_delay) {}

class BounceTask final : public SteppedTask {
 public:
  explicit BounceTask(const Bounce& op) : op_(op) {}

  TaskWait Step() override {
    switch (stage_) {
      case Stage::Begin:
        t_ = 0.0f;
        stage_ = Stage::Phase1;
        // The stage is already Phase1, so the step after the wait begins the blend; without a
        // delay it begins in this same step.
        if (op_.delay > 0.0f) return TaskWait::For(op_.delay);
        [[fallthrough]];
      case Stage::Phase1:
        if (t_ < 1.0f) {
          t_ = detail::Advance(t_, op_.duration1);
          return Write(Vec3::Lerp(op_.startValue, op_.value1, t_));
        }
        // value1 exactly, then at once the first step of phase 2 with the same frame time.
        if (Write(op_.value1).IsDone()) return TaskWait::Finish();
        t_ = 0.0f;
        stage_ = Stage::Phase2;
        [[fallthrough]];
      case Stage::Phase2:
        if (t_ < 1.0f) {
          t_ = detail::Advance(t_, op_.duration2);
          return Write(Vec3::Lerp(op_.value1, op_.value2, t_));
        }
        // Write reports a missing node as a finished wait, so OnComplete runs only after value2
        // has reached the node.
        if (!Write(op_.value2).IsDone() && op_.OnComplete) op_.OnComplete();
        return TaskWait::Finish();
    }
    return TaskWait::Finish();
  }

 private:
  enum class Stage : unsigned char { Begin, Phase1, Phase2 };

  TaskWait Write(Vec3 scale) {
    SceneNode* node = op_.target.Get();
    if (!node) return TaskWait::Finish();
    node->SetLocalScale(scale);
    return TaskWait::Next();
  }

  Bounce op_;
  float t_ = 0.0f;
  Stage stage_ = Stage::Begin;
};

std::unique_ptr<SteppedTask> Bounce::Execute() {
  return std::make_unique<BounceTask>(*this);
}

}  // namespace QuentoUtilities::Move
