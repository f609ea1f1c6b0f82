#pragma once
// The value tweens that write one target object: the fields they all hold (given to the
// constructor in the order startValue, OnComplete, target, endValue, duration, delay; laid out
// with what every step reads first), and the hooks of the stepping loop (tween_task.h). Each
// operation class derives from ValueTween and keeps only its constructor and what it does
// differently.

#include <memory>
#include <type_traits>
#include <utility>

#include "library/quento_operation.h"
#include "library/tween_task.h"
#include "library/value_lerp.h"
#include "platform/core/object.h"
#include "platform/core/quat.h"
#include "platform/core/vec2.h"
#include "platform/core/vec3.h"

namespace QuentoUtilities::detail {

// The end value of a tween built by an Add member: the argument combined with the start when
// isAdd, else with the neutral value (added for positions, multiplied on the left for rotations).
inline Vec2 AddEnd(Vec2 arg, Vec2 start, bool isAdd) {
  return arg + (isAdd ? start : Vec2());
}
inline Vec3 AddEnd(Vec3 arg, Vec3 start, bool isAdd) {
  return arg + (isAdd ? start : Vec3::Zero());
}
inline Quat AddEnd(Quat arg, Quat start, bool isAdd) {
  return arg * (isAdd ? start : Quat::Identity());
}

// The object behind a target handle; empty once it is gone.
template <class T>
T* Live(const Ref<T>& target) {
  return target.Get();
}
template <class T>
std::shared_ptr<T> Live(const std::weak_ptr<T>& target) {
  return target.lock();
}

// Writes `v` into `object` through Member, a setter or a data member.
template <auto Member, class Object, class Value>
void Assign(Object& object, const Value& v) {
  if constexpr (std::is_member_function_pointer_v<decltype(Member)>)
    (object.*Member)(v);
  else
    object.*Member = v;
}

// Op: the operation class (final, derived from this). Target: the handle of what is written
// (Ref<T> or std::weak_ptr<T>). Member: what a write sets on it.
template <class Op, class Target, class Value, auto Member>
class ValueTween : public TweenOperation<Op> {
 protected:
  Target target;

 public:
  Value startValue;  // the value at progress 0; the explicit-start facade members overwrite it

 protected:
  // endValue = _endValue.
  ValueTween(Value _startValue, Callback _onComplete, Target _target, Value _endValue,
             float _duration, float _delay)
      : target(std::move(_target)),
        startValue(_startValue),
        endValue(_endValue),
        duration(_duration),
        delay(_delay),
        OnComplete(std::move(_onComplete)) {}
  // endValue = _endValue combined with the start when isAdd (see AddEnd).
  ValueTween(Value _startValue, Callback _onComplete, Target _target, Value _endValue, bool isAdd,
             float _duration, float _delay)
      : ValueTween(_startValue, std::move(_onComplete), std::move(_target),
                   AddEnd(_endValue, _startValue, isAdd), _duration, _delay) {}

  Value Interpolate(float t) const { return Lerp(startValue, endValue, t); }

  Value endValue;
  float duration;
  float delay;
  StoredCallback OnComplete;

 private:
  friend class TweenTask<Op>;
  bool WriteStep(float t) {
    return Write([&] { return Interpolate(t); });
  }
  // The exact end is written as a step is, also when Op has its own WriteStep.
  bool WriteEnd() {
    return Write([&] { return endValue; });
  }
  // One write of value() through Member; false once the target is gone, which ends the task.
  // The target is found first: nothing is computed for a gone one.
  template <class MakeValue>
  bool Write(MakeValue value) {
    auto object = Live(target);
    if (!object) return false;
    Assign<Member>(*object, value());
    return true;
  }
};

}  // namespace QuentoUtilities::detail
