#pragma once
// Tween of the main colour of a node's own mesh material (a per-renderer copy of the shared
// material, so other nodes that share it keep their colour).

#include <memory>

#include "library/quento_operation.h"
#include "library/value_tween.h"
#include "platform/core/color.h"
#include "platform/ui/mesh_renderer.h"
#include "platform/ui/render_material.h"

namespace QuentoUtilities::Material {

// startValue is the material's main colour at construction.
class ColorMaterial final : public detail::ValueTween<ColorMaterial, std::weak_ptr<RenderMaterial>,
                                                      Color, &RenderMaterial::color> {
 public:
  // Takes the renderer's own material instance; the renderer itself is not kept. When the
  // renderer is destroyed its material goes with it and the task ends at its next write.
  ColorMaterial(MeshRenderer& _target, Color _endValue, float _duration, float _delay,
                Callback _onComplete = {});
};

}  // namespace QuentoUtilities::Material
