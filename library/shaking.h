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
class ShakeTask;
}

namespace Move {

class Shaking final : public IQuentoOperation {
 public:
  // One swing is the rotation of the Euler angles _axes * _intensity (per axis, degrees).
  Shaking(SceneNode& _target, Vec3 _axes, Vec3 _intensity, int _nbrShaking, float _duration,
          float _delay, Callback _onComplete = {});
  std::unique_ptr<SteppedTask> Execute() override;

  Quat startValue;  // the local rotation at construction

 private:
  friend class detail::ShakeTask;
  StoredCallback OnComplete;
  Ref<SceneNode> target;
  Quat endValue;    // target of the current swing
  Quat move1Shake;  // rotation of one swing
  int nbrShaking;
  float duration;
  float delay;
};

}  // namespace Move

namespace UI {

class ShakingUI final : public IQuentoOperation {
 public:
  // One swing is `_intensity` degrees about Z.
  ShakingUI(SceneNode& _target, float _intensity, int _nbrShaking, float _duration, float _delay,
            Callback _onComplete = {});
  std::unique_ptr<SteppedTask> Execute() override;

  Quat startValue;  // the local rotation at construction

 private:
  friend class detail::ShakeTask;
  StoredCallback OnComplete;
  Ref<SceneNode> target;
  Quat endValue;
  Quat move1Shake;
  int nbrShaking;
  float duration;
  float delay;
};

}  // namespace UI
}  // namespace QuentoUtilities
