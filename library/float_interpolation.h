#pragma once
// A tween of a plain float delivered to a callback at every step.

#include "library/quento_operation.h"
#include "library/tween_task.h"
#include "platform/core/mathf.h"

namespace QuentoUtilities::Float {

// Calls `callback` with lerp(startValue, endValue, t) at every step; at the end only
// OnComplete is called (the last value delivered is the one at t = 1).
class Interpolation final : public detail::TweenOperation<Interpolation> {
 public:
  Interpolation(float _startValue, float _endValue, float _duration, float _delay,
                FloatCallback _callback, Callback _onComplete = {})
      : startValue(_startValue),
        OnComplete(std::move(_onComplete)),
        callback(std::move(_callback)),
        endValue(_endValue),
        duration(_duration),
        delay(_delay) {}

  float startValue;

 private:
  friend class detail::TweenTask<Interpolation>;
  bool WriteStep(float t) {
    if (callback) callback(Mathf::Lerp(startValue, endValue, t));
    return true;
  }
  bool WriteEnd() { return true; }

  StoredCallback OnComplete;
  FloatCallback callback;
  float endValue;
  float duration;
  float delay;
};

}  // namespace QuentoUtilities::Float
