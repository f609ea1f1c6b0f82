/*
 * Sets up a colour tween by handing the renderer's material colour and handle, the end value and
 * the timing to ValueTween.
 */
#include "library/color_material.h"

namespace QuentoUtilities::Material {

ColorMaterial::ColorMaterial(MeshRenderer& _target, Color _endValue, float _duration, float _delay,
                             Callback _onComplete)
    : ValueTween(_target.Material().color, std::move(_onComplete), _target.MaterialHandle(),
                 _endValue, _duration, _delay) {}

}  // namespace QuentoUtilities::Material
