#include "library/color_material.h"

namespace QuentoUtilities::Material {

ColorMaterial::ColorMaterial(MeshRenderer& _target, Color _endValue, float _duration,
                             float _delay, Callback _onComplete)
    : startValue(_target.Material().color),
      OnComplete(std::move(_onComplete)),
      target(_target.MaterialHandle()),
      endValue(_endValue),
      duration(_duration),
      delay(_delay) {}

}  // namespace QuentoUtilities::Material
