#pragma once
// Tweens of one transform property of a node: local and world position, local and world
// rotation, local scale. Each reads its start value at construction.

#include "library/quento_operation.h"
#include "library/tween_task.h"
#include "platform/core/object.h"
#include "platform/core/quat.h"
#include "platform/core/vec3.h"
#include "platform/scene/scene_node.h"

namespace QuentoUtilities::Move {

// Local position of a node.
class LocalPosition final : public IQuentoOperation {
 public:
  // End = _endValue, plus the position now when isAdd.
  LocalPosition(SceneNode& _target, Vec3 _endValue, float _duration, float _delay,
                Callback _onComplete = {}, bool isAdd = false);
  std::unique_ptr<SteppedTask> Execute() override { return detail::MakeTweenTask(*this); }

  Vec3 startValue;  // local position at progress 0

 private:
  friend class detail::TweenTask<LocalPosition>;
  static constexpr bool kTestsTargetAtStart = false;
  Vec3 Interpolate(float t) const { return Vec3::Lerp(startValue, endValue, t); }
  bool WriteStep(Vec3 v);
  bool WriteEnd() { return WriteStep(endValue); }
  bool Alive() const { return true; }

  StoredCallback OnComplete;
  Ref<SceneNode> target;
  Vec3 endValue;
  float duration;
  float delay;
};

// World position of a node. Tests the node itself: a node gone at the start ends the task at
// once; gone later, the task writes nothing more, counts on to the end and skips OnComplete.
class Position final : public IQuentoOperation {
 public:
  Position(SceneNode& _target, Vec3 _endValue, float _duration, float _delay,
           Callback _onComplete = {}, bool isAdd = false);
  std::unique_ptr<SteppedTask> Execute() override { return detail::MakeTweenTask(*this); }

  Vec3 startValue;  // world position at progress 0

 private:
  friend class detail::TweenTask<Position>;
  static constexpr bool kTestsTargetAtStart = true;
  Vec3 Interpolate(float t) const { return Vec3::Lerp(startValue, endValue, t); }
  bool WriteStep(Vec3 v) {
    // A node gone half-way is no longer written, but the task counts on to the end.
    if (SceneNode* node = target.Get()) node->SetPosition(v);
    return true;
  }
  bool WriteEnd();
  bool Alive() const { return !target.IsEmpty(); }

  StoredCallback OnComplete;
  Ref<SceneNode> target;
  Vec3 endValue;
  float duration;
  float delay;
};

// Local rotation of a node, interpolated along the shorter arc.
class LocalRotation final : public IQuentoOperation {
 public:
  // End = _endValue, multiplied on the left of the rotation now when isAdd.
  LocalRotation(SceneNode& _target, Quat _endValue, float _duration, float _delay,
                Callback _onComplete = {}, bool isAdd = false);
  std::unique_ptr<SteppedTask> Execute() override { return detail::MakeTweenTask(*this); }

  Quat startValue;  // rebuilt from the local Euler angles at construction

 private:
  friend class detail::TweenTask<LocalRotation>;
  static constexpr bool kTestsTargetAtStart = false;
  Quat Interpolate(float t) const { return Quat::Lerp(startValue, endValue, t); }
  bool WriteStep(Quat v);
  bool WriteEnd() { return WriteStep(endValue); }
  bool Alive() const { return true; }

  StoredCallback OnComplete;
  Ref<SceneNode> target;
  Quat endValue;
  float duration;
  float delay;
};

// World rotation of a node, interpolated along the shorter arc.
class Rotation final : public IQuentoOperation {
 public:
  Rotation(SceneNode& _target, Quat _endValue, float _duration, float _delay,
           Callback _onComplete = {}, bool isAdd = false);
  std::unique_ptr<SteppedTask> Execute() override { return detail::MakeTweenTask(*this); }

  Quat startValue;  // rebuilt from the world Euler angles at construction

 private:
  friend class detail::TweenTask<Rotation>;
  static constexpr bool kTestsTargetAtStart = false;
  Quat Interpolate(float t) const { return Quat::Lerp(startValue, endValue, t); }
  bool WriteStep(Quat v);
  bool WriteEnd() { return WriteStep(endValue); }
  bool Alive() const { return true; }

  StoredCallback OnComplete;
  Ref<SceneNode> target;
  Quat endValue;
  float duration;
  float delay;
};

// Local scale of a node.
class Scale final : public IQuentoOperation {
 public:
  Scale(SceneNode& _target, Vec3 _endValue, float _duration, float _delay,
        Callback _onComplete = {});
  std::unique_ptr<SteppedTask> Execute() override { return detail::MakeTweenTask(*this); }

  Vec3 startValue;  // local scale at progress 0

 private:
  friend class detail::TweenTask<Scale>;
  static constexpr bool kTestsTargetAtStart = false;
  Vec3 Interpolate(float t) const { return Vec3::Lerp(startValue, endValue, t); }
  bool WriteStep(Vec3 v);
  bool WriteEnd() { return WriteStep(endValue); }
  bool Alive() const { return true; }

  StoredCallback OnComplete;
  Ref<SceneNode> target;
  Vec3 endValue;
  float duration;
  float delay;
};

}  // namespace QuentoUtilities::Move
