/*
 * Builds the UI tweens: the constructors pair a start value with an end value, and the stepping
 * task later works on its own copy of the operation. Except for the fill amount, the start is read
 * from the element at construction, so a change made to it during the delay does not move the
 * start. ColorImageUI holds its own fields and write, since its target can be one of three kinds.
 */
#include "library/ui_tweens.h"

namespace QuentoUtilities::UI {

// With isAdd, a start of (10, 0) and an _endValue of (5, 2) end at (15, 2).
PositionUI::PositionUI(UiRect& _target, Vec2 _endValue, float _duration, float _delay,
                       Callback _onComplete, bool isAdd)
    : ValueTween(_target.anchoredPosition, std::move(_onComplete), &_target, _endValue, isAdd,
                 _duration, _delay) {}

// The shorter arc is taken: without isAdd, from angle 0, an _endValue of 270 turns back by 90
// degrees, and 360 does not turn at all.
RotationUI::RotationUI(SceneNode& _target, float _endValue, float _duration, float _delay,
                       Callback _onComplete, bool isAdd)
    : ValueTween(_target.LocalRotation(), std::move(_onComplete), &_target,
                 Quat::Euler(0.0f, 0.0f, _endValue), isAdd, _duration, _delay) {}

ColorImageUI::ColorImageUI(UiImage& _target, Color _endValue, float _duration, float _delay,
                           Callback _onComplete)
    : ColorImageUI(_target.color, std::move(_onComplete), &_target, {}, {}, _endValue, _duration,
                   _delay) {}

ColorImageUI::ColorImageUI(WorldSprite& _target, Color _endValue, float _duration, float _delay,
                           Callback _onComplete)
    : ColorImageUI(_target.color, std::move(_onComplete), {}, &_target, {}, _endValue, _duration,
                   _delay) {}

ColorImageUI::ColorImageUI(TextLabel& _target, Color _endValue, float _duration, float _delay,
                           Callback _onComplete)
    : ColorImageUI(_target.color, std::move(_onComplete), {}, {}, &_target, _endValue, _duration,
                   _delay) {}

ColorImageUI::ColorImageUI(Color _startValue, Callback _onComplete, Ref<UiImage> _target,
                           Ref<WorldSprite> _target2, Ref<TextLabel> _target3, Color _endValue,
                           float _duration, float _delay)
    : startValue(_startValue),
      OnComplete(std::move(_onComplete)),
      target(_target),
      target2(_target2),
      target3(_target3),
      endValue(_endValue),
      duration(_duration),
      delay(_delay) {}

bool ColorImageUI::Write(Color v) {
  // Chosen again at every write: only the element it was built for was ever set.
  if (UiImage* image = target.Get()) {
    image->color = v;
  } else if (WorldSprite* sprite = target2.Get()) {
    sprite->color = v;
  } else if (TextLabel* label = target3.Get()) {
    label->color = v;
  } else {
    // The element is gone: false ends the task, and OnComplete is not called.
    return false;
  }
  return true;
}

// The image keeps its present fill during the delay, since nothing is written before the first
// step.
FillImageUI::FillImageUI(UiImage& _target, float _startValue, float _endValue, float _duration,
                         float _delay, Callback _onComplete)
    : ValueTween(_startValue, std::move(_onComplete), &_target, _endValue, _duration, _delay) {}

}  // namespace QuentoUtilities::UI
