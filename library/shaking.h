#pragma once
// Rotational wobbles: nbrShaking swings back and forth within the duration, ending exactly at the
// start rotation. Shaking turns about the node's own axes, ShakingUI about Z only.

#include "library/quento_operation.h"
#include "platform/core/object.h"
#include "platform/core/quat.h"
#include "platform/core/vec3.h"
#include "platform/scene/scene_node.h"

namespace QuentoUtilities {

namespace detail {

// The fields and the task of both shakes, which differ only in how they build the rotation of
// one swing.
class ShakeOperation : public IQuentoOperation {
 public:
  std::unique_ptr<SteppedTask> Execute() override;

  Quat startValue;  // the local rotation at construction

 protected:
  // Reads startValue from the node; endValue = startValue * _move1Shake.
  ShakeOperation(SceneNode& _target, Quat _move1Shake, int _nbrShaking, float _duration,
                 float _delay, Callback _onComplete);

 private:
  StoredCallback OnComplete;
  Ref<SceneNode> target;
  Quat endValue;    // target of the current swing
  Quat move1Shake;  // rotation of one swing
  int nbrShaking;
  float duration;
  float delay;
};

}  // namespace detail

namespace Move {

class Shaking final : public detail::ShakeOperation {
 public:
  // One swing is the rotation of the Euler angles _axes * _intensity (per axis, degrees).
  Shaking(SceneNode& _target, Vec3 _axes, Vec3 _intensity, int _nbrShaking, float _duration,
          float _delay, Callback _onComplete = {});
};

}  // namespace Move

namespace UI {

class ShakingUI final : public detail::ShakeOperation {
 public:
  // One swing is `_intensity` degrees about Z.
  ShakingUI(SceneNode& _target, float _intensity, int _nbrShaking, float _duration, float _delay,
            Callback _onComplete = {});
};

}  // namespace UI
}  // namespace QuentoUtilities
