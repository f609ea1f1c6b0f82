#pragma once
// A two-phase scale pulse: from the start scale to value1, then from value1 to value2.

#include "library/quento_operation.h"
#include "platform/core/object.h"
#include "platform/core/vec3.h"
#include "platform/scene/scene_node.h"

namespace QuentoUtilities::Move {

class Bounce final : public IQuentoOperation {
 public:
  // startValue is (0, 0, 0) when isFrom0, else the local scale now; the node is not touched.
  Bounce(SceneNode& _target, Vec3 _value1, Vec3 _value2, float _duration1, float _duration2,
         float _delay, Callback _onComplete = {}, bool isFrom0 = false);
  std::unique_ptr<SteppedTask> Execute() override;

  Vec3 startValue;  // local scale at the start of phase 1

 private:
  friend class BounceTask;
  StoredCallback OnComplete;
  Ref<SceneNode> target;
  Vec3 value1;
  Vec3 value2;
  float duration1;
  float duration2;
  float delay;
};

}  // namespace QuentoUtilities::Move
