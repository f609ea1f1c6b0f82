#pragma once
// Scalar helpers shared by the vector, colour and rotation types.

#include <algorithm>
#include <cmath>

namespace Mathf {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

// Clamps t to 0..1.
inline float Clamp01(float t) {
  return std::clamp(t, 0.0f, 1.0f);
}

// a + (b - a) * t with t clamped to 0..1.
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}

// True when a and b differ by at most eps.
inline bool Approximately(float a, float b, float eps = 1e-5f) {
  return std::fabs(a - b) <= eps;
}

// Wraps an angle in degrees into [0, 360).
inline float WrapDegrees(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0.0f) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

}  // namespace Mathf
