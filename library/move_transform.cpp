#include "library/move_transform.h"

namespace QuentoUtilities::Move {

LocalPosition::LocalPosition(SceneNode& _target, Vec3 _endValue, float _duration, float _delay,
                             Callback _onComplete, bool isAdd)
    : startValue(_target.LocalPosition()),
      OnComplete(std::move(_onComplete)),
      target(&_target),
      endValue(_endValue + (isAdd ? startValue : Vec3::Zero())),
      duration(_duration),
      delay(_delay) {}

bool LocalPosition::WriteStep(Vec3 v) {
  SceneNode* node = target.Get();
  if (!node) return false;
  node->SetLocalPosition(v);
  return true;
}

Position::Position(SceneNode& _target, Vec3 _endValue, float _duration, float _delay,
                   Callback _onComplete, bool isAdd)
    : startValue(_target.Position()),
      OnComplete(std::move(_onComplete)),
      target(&_target),
      endValue(_endValue + (isAdd ? startValue : Vec3::Zero())),
      duration(_duration),
      delay(_delay) {}

bool Position::WriteEnd() {
  SceneNode* node = target.Get();
  if (!node) return false;
  node->SetPosition(endValue);
  return true;
}

LocalRotation::LocalRotation(SceneNode& _target, Quat _endValue, float _duration, float _delay,
                             Callback _onComplete, bool isAdd)
    : startValue(Quat::Euler(_target.LocalEulerAngles())),
      OnComplete(std::move(_onComplete)),
      target(&_target),
      endValue(_endValue * (isAdd ? startValue : Quat::Identity())),
      duration(_duration),
      delay(_delay) {}

bool LocalRotation::WriteStep(Quat v) {
  SceneNode* node = target.Get();
  if (!node) return false;
  node->SetLocalRotation(v);
  return true;
}

Rotation::Rotation(SceneNode& _target, Quat _endValue, float _duration, float _delay,
                   Callback _onComplete, bool isAdd)
    : startValue(Quat::Euler(_target.EulerAngles())),
      OnComplete(std::move(_onComplete)),
      target(&_target),
      endValue(_endValue * (isAdd ? startValue : Quat::Identity())),
      duration(_duration),
      delay(_delay) {}

bool Rotation::WriteStep(Quat v) {
  SceneNode* node = target.Get();
  if (!node) return false;
  node->SetRotation(v);
  return true;
}

Scale::Scale(SceneNode& _target, Vec3 _endValue, float _duration, float _delay,
             Callback _onComplete)
    : startValue(_target.LocalScale()),
      OnComplete(std::move(_onComplete)),
      target(&_target),
      endValue(_endValue),
      duration(_duration),
      delay(_delay) {}

bool Scale::WriteStep(Vec3 v) {
  SceneNode* node = target.Get();
  if (!node) return false;
  node->SetLocalScale(v);
  return true;
}

}  // namespace QuentoUtilities::Move
