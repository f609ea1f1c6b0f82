/*
 * Reads a node's current position, rotation or scale and hands it to the shared ValueTween base as
 * the start value, with the target, the end value and the timing. The reading happens in the
 * constructor, not after the delay, so motion in between does not shift the start.
 */
#include "library/move_transform.h"

namespace QuentoUtilities::Move {

// With isAdd, a node at (1, 0, 0) and an _endValue of (2, 0, 0) end at (3, 0, 0).
LocalPosition::LocalPosition(SceneNode& _target, Vec3 _endValue, float _duration, float _delay,
                             Callback _onComplete, bool isAdd)
    : ValueTween(_target.LocalPosition(), std::move(_onComplete), &_target, _endValue, isAdd,
                 _duration, _delay) {}

Position::Position(SceneNode& _target, Vec3 _endValue, float _duration, float _delay,
                   Callback _onComplete, bool isAdd)
    : ValueTween(_target.Position(), std::move(_onComplete), &_target, _endValue, isAdd, _duration,
                 _delay) {}

LocalRotation::LocalRotation(SceneNode& _target, Quat _endValue, float _duration, float _delay,
                             Callback _onComplete, bool isAdd)
    : ValueTween(Quat::Euler(_target.LocalEulerAngles()), std::move(_onComplete), &_target,
                 _endValue, isAdd, _duration, _delay) {}

Rotation::Rotation(SceneNode& _target, Quat _endValue, float _duration, float _delay,
                   Callback _onComplete, bool isAdd)
    : ValueTween(Quat::Euler(_target.EulerAngles()), std::move(_onComplete), &_target, _endValue,
                 isAdd, _duration, _delay) {}

// Has no isAdd: a relative scale is worked out by the caller beforehand, as Quento::ScaleMultiply
// does.
Scale::Scale(SceneNode& _target, Vec3 _endValue, float _duration, float _delay,
             Callback _onComplete)
    : ValueTween(_target.LocalScale(), std::move(_onComplete), &_target, _endValue, _duration,
                 _delay) {}

}  // namespace QuentoUtilities::Move
