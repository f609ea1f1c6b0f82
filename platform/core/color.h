/*
 * A colour value with component-wise arithmetic and a blend. The operators treat alpha like the
 * other components and do not clamp, so White() + White() holds 2 in each one.
 */
#pragma once
// RGBA colour with components in 0..1.

#include "platform/core/mathf.h"

struct Color {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 1.0f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }

  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  // Compares the floats exactly, with no tolerance.
  constexpr bool operator==(const Color&) const = default;

  // Component-wise a + (b - a) * t, t clamped to 0..1.
  static Color Lerp(Color x, Color y, float t) {
    // Stops overshoot: from 0 to 0.5, t = 1.2 gives 0.5 instead of 0.6.
    t = Mathf::Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
};
