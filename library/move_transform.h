#pragma once
// Tweens of one transform property of a node: local and world position, local and world
// rotation, local scale. Each reads its start value at construction.

#include "library/quento_operation.h"
#include "library/value_tween.h"
#include "platform/core/object.h"
#include "platform/core/quat.h"
#include "platform/core/vec3.h"
#include "platform/scene/scene_node.h"

namespace QuentoUtilities::Move {

// Local position of a node; startValue is the local position at construction.
class LocalPosition final
    : public detail::ValueTween<LocalPosition, Ref<SceneNode>, Vec3, &SceneNode::SetLocalPosition> {
 public:
  // End = _endValue, plus the position now when isAdd.
  LocalPosition(SceneNode& _target, Vec3 _endValue, float _duration, float _delay,
                Callback _onComplete = {}, bool isAdd = false);
};

// World position of a node; startValue is the world position at construction. Tests the node
// itself: a node gone at the start ends the task at once; gone later, the task writes nothing
// more, counts on to the end and skips OnComplete.
class Position final
    : public detail::ValueTween<Position, Ref<SceneNode>, Vec3, &SceneNode::SetPosition> {
 public:
  Position(SceneNode& _target, Vec3 _endValue, float _duration, float _delay,
           Callback _onComplete = {}, bool isAdd = false);

 private:
  friend class detail::TweenTask<Position>;
  static constexpr bool kTestsTargetAtStart = true;
  bool Alive() const { return !target.IsEmpty(); }
  bool WriteStep(float t) {
    // A node gone half-way is no longer written, but the task counts on to the end.
    if (SceneNode* node = target.Get()) node->SetPosition(Interpolate(t));
    return true;
  }
};

// Local rotation of a node, interpolated along the shorter arc; startValue is rebuilt from the
// local Euler angles at construction.
class LocalRotation final
    : public detail::ValueTween<LocalRotation, Ref<SceneNode>, Quat, &SceneNode::SetLocalRotation> {
 public:
  // End = _endValue, multiplied on the left of the rotation now when isAdd.
  LocalRotation(SceneNode& _target, Quat _endValue, float _duration, float _delay,
                Callback _onComplete = {}, bool isAdd = false);
};

// World rotation of a node, interpolated along the shorter arc; startValue is rebuilt from the
// world Euler angles at construction.
class Rotation final
    : public detail::ValueTween<Rotation, Ref<SceneNode>, Quat, &SceneNode::SetRotation> {
 public:
  Rotation(SceneNode& _target, Quat _endValue, float _duration, float _delay,
           Callback _onComplete = {}, bool isAdd = false);
};

// Local scale of a node; startValue is the local scale at construction.
class Scale final
    : public detail::ValueTween<Scale, Ref<SceneNode>, Vec3, &SceneNode::SetLocalScale> {
 public:
  Scale(SceneNode& _target, Vec3 _endValue, float _duration, float _delay,
        Callback _onComplete = {});
};

}  // namespace QuentoUtilities::Move
