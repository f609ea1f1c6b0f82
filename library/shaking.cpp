#include "library/shaking.h"

#include "library/tween_task.h"

namespace QuentoUtilities {

namespace detail {

// The swing sequence shared by both shakes. S = start, M = one swing, n = swings: swing 0 heads
// for S*M in half a swing time, the later ones alternately for S*M^-1 and S*M in a full swing
// time, the return for S in half a swing time. Each swing starts from the rotation read back
// from the node.
class ShakeTask final : public SteppedTask {
 public:
  struct Params {
    StoredCallback onComplete;
    Ref<SceneNode> target;
    Quat start;
    Quat end;
    Quat move;
    int count;
    float duration;
    float delay;
  };

  explicit ShakeTask(Params p) : p_(std::move(p)) {}

  TaskWait Step() override {
    if (!started_) {
      started_ = true;
      t_ = 0.0f;
      subdiviser_ = p_.duration / static_cast<float>(p_.count);
      lastRot_ = p_.start;
      if (p_.delay > 0.0f) return TaskWait::For(p_.delay);
    }
    SceneNode* node = p_.target.Get();
    if (!node) return TaskWait::Finish();
    while (i_ < p_.count) {
      if (t_ < 1.0f) {
        t_ = Advance(t_, i_ == 0 ? subdiviser_ * 0.5f : subdiviser_);
        node->SetLocalRotation(Quat::Lerp(lastRot_, p_.end, t_));
        return TaskWait::Next();
      }
      lastRot_ = node->LocalRotation();
      p_.end = (i_ % 2 == 0) ? p_.start * p_.move.Inverse() : p_.start * p_.move;
      t_ = 0.0f;
      ++i_;
      if (i_ == p_.count) p_.end = p_.start;
    }
    if (t_ < 1.0f) {
      t_ = Advance(t_, subdiviser_ * 0.5f);
      node->SetLocalRotation(Quat::Lerp(lastRot_, p_.start, t_));
      return TaskWait::Next();
    }
    node->SetLocalRotation(p_.start);
    if (p_.onComplete) p_.onComplete();
    return TaskWait::Finish();
  }

 private:
  Params p_;
  float t_ = 0.0f;
  float subdiviser_ = 0.0f;
  Quat lastRot_;
  int i_ = 0;
  bool started_ = false;
};

ShakeOperation::ShakeOperation(SceneNode& _target, Quat _move1Shake, int _nbrShaking,
                               float _duration, float _delay, Callback _onComplete)
    : startValue(_target.LocalRotation()),
      OnComplete(std::move(_onComplete)),
      target(&_target),
      move1Shake(_move1Shake),
      nbrShaking(_nbrShaking),
      duration(_duration),
      delay(_delay) {
  endValue = startValue * move1Shake;
}

std::unique_ptr<SteppedTask> ShakeOperation::Execute() {
  return std::make_unique<ShakeTask>(ShakeTask::Params{OnComplete, target, startValue, endValue,
                                                       move1Shake, nbrShaking, duration, delay});
}

}  // namespace detail

namespace Move {

Shaking::Shaking(SceneNode& _target, Vec3 _axes, Vec3 _intensity, int _nbrShaking, float _duration,
                 float _delay, Callback _onComplete)
    : ShakeOperation(_target, Quat::Euler(Vec3::Scale(_axes, _intensity)), _nbrShaking, _duration,
                     _delay, std::move(_onComplete)) {}

}  // namespace Move

namespace UI {

ShakingUI::ShakingUI(SceneNode& _target, float _intensity, int _nbrShaking, float _duration,
                     float _delay, Callback _onComplete)
    : ShakeOperation(_target, Quat::Euler(0.0f, 0.0f, _intensity), _nbrShaking, _duration, _delay,
                     std::move(_onComplete)) {}

}  // namespace UI
}  // namespace QuentoUtilities
