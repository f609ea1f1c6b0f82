#pragma once
// One name for the linear interpolation of every value type the library animates, so that
// generic code can blend any of them.

#include "platform/core/color.h"
#include "platform/core/mathf.h"
#include "platform/core/quat.h"
#include "platform/core/vec2.h"
#include "platform/core/vec3.h"

namespace QuentoUtilities::detail {

// lerp(a, b, t) of each value type, t clamped to 0..1; rotations along the shorter arc.
inline float Lerp(float a, float b, float t) {
  return Mathf::Lerp(a, b, t);
}
inline Vec2 Lerp(Vec2 a, Vec2 b, float t) {
  return Vec2::Lerp(a, b, t);
}
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) {
  return Vec3::Lerp(a, b, t);
}
inline Quat Lerp(Quat a, Quat b, float t) {
  return Quat::Lerp(a, b, t);
}
inline Color Lerp(Color a, Color b, float t) {
  return Color::Lerp(a, b, t);
}

}  // namespace QuentoUtilities::detail
