#pragma once
// Tween of the main colour of a node's own mesh material (a per-renderer copy of the shared
// material, so other nodes that share it keep their colour).

#include <memory>

#include "library/quento_operation.h"
#include "library/tween_task.h"
#include "platform/core/color.h"
#include "platform/ui/mesh_renderer.h"
#include "platform/ui/render_material.h"

namespace QuentoUtilities::Material {

class ColorMaterial final : public IQuentoOperation {
 public:
  // Takes the renderer's own material instance; the renderer itself is not kept. When the
  // renderer is destroyed its material goes with it and the task ends at its next write.
  ColorMaterial(MeshRenderer& _target, Color _endValue, float _duration, float _delay,
                Callback _onComplete = {});
  std::unique_ptr<SteppedTask> Execute() override { return detail::MakeTweenTask(*this); }

  Color startValue;

 private:
  friend class detail::TweenTask<ColorMaterial>;
  static constexpr bool kTestsTargetAtStart = false;
  Color Interpolate(float t) const { return Color::Lerp(startValue, endValue, t); }
  bool WriteStep(Color v) {
    auto material = target.lock();
    if (!material) return false;
    material->color = v;
    return true;
  }
  bool WriteEnd() { return WriteStep(endValue); }
  bool Alive() const { return true; }

  StoredCallback OnComplete;
  std::weak_ptr<RenderMaterial> target;
  Color endValue;
  float duration;
  float delay;
};

}  // namespace QuentoUtilities::Material
