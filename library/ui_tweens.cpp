#include "library/ui_tweens.h"

namespace QuentoUtilities::UI {

PositionUI::PositionUI(UiRect& _target, Vec2 _endValue, float _duration, float _delay,
                       Callback _onComplete, bool isAdd)
    : startValue(_target.anchoredPosition),
      OnComplete(std::move(_onComplete)),
      target(&_target),
      endValue(_endValue + (isAdd ? startValue : Vec2())),
      duration(_duration),
      delay(_delay) {}

bool PositionUI::WriteStep(Vec2 v) {
  UiRect* rect = target.Get();
  if (!rect) return false;
  rect->anchoredPosition = v;
  return true;
}

RotationUI::RotationUI(SceneNode& _target, float _endValue, float _duration, float _delay,
                       Callback _onComplete, bool isAdd)
    : startValue(_target.LocalRotation()),
      OnComplete(std::move(_onComplete)),
      target(&_target),
      endValue(Quat::Euler(0.0f, 0.0f, _endValue) * (isAdd ? startValue : Quat::Identity())),
      duration(_duration),
      delay(_delay) {}

bool RotationUI::WriteStep(Quat v) {
  SceneNode* node = target.Get();
  if (!node) return false;
  node->SetLocalRotation(v);
  return true;
}

ColorImageUI::ColorImageUI(UiImage& _target, Color _endValue, float _duration, float _delay,
                           Callback _onComplete)
    : startValue(_target.color),
      OnComplete(std::move(_onComplete)),
      target(&_target),
      endValue(_endValue),
      duration(_duration),
      delay(_delay) {}

ColorImageUI::ColorImageUI(WorldSprite& _target, Color _endValue, float _duration, float _delay,
                           Callback _onComplete)
    : startValue(_target.color),
      OnComplete(std::move(_onComplete)),
      target2(&_target),
      endValue(_endValue),
      duration(_duration),
      delay(_delay) {}

ColorImageUI::ColorImageUI(TextLabel& _target, Color _endValue, float _duration, float _delay,
                           Callback _onComplete)
    : startValue(_target.color),
      OnComplete(std::move(_onComplete)),
      target3(&_target),
      endValue(_endValue),
      duration(_duration),
      delay(_delay) {}

bool ColorImageUI::WriteStep(Color v) {
  // Chosen again at every write: only the element it was built for was ever set.
  if (UiImage* image = target.Get()) {
    image->color = v;
  } else if (WorldSprite* sprite = target2.Get()) {
    sprite->color = v;
  } else if (TextLabel* label = target3.Get()) {
    label->color = v;
  } else {
    return false;
  }
  return true;
}

FillImageUI::FillImageUI(UiImage& _target, float _startValue, float _endValue, float _duration,
                         float _delay, Callback _onComplete)
    : startValue(_startValue),
      OnComplete(std::move(_onComplete)),
      target(&_target),
      endValue(_endValue),
      duration(_duration),
      delay(_delay) {}

bool FillImageUI::WriteStep(float v) {
  UiImage* image = target.Get();
  if (!image) return false;
  image->SetFillAmount(v);
  return true;
}

}  // namespace QuentoUtilities::UI
