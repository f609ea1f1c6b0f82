/*
 * Plain value type for two-dimensional arithmetic, where only the compound assignments change
 * their operand. Lengths and interpolation build on the scalar helpers.
 */
#pragma once
// Two-component float vector: UI anchored positions and screen points.

#include "platform/core/mathf.h"

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vec2& operator+=(Vec2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vec2& operator-=(Vec2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  // Compares exactly, without a tolerance.
  constexpr bool operator==(const Vec2&) const = default;

  float Length() const { return std::sqrt(x * x + y * y); }
  Vec2 Normalized() const {
    float l = Length();
    // A length of 1e-6 or less, or NaN, gives the zero vector instead of a division by almost
    // nothing; (3, 4) has length 5 and gives (0.6, 0.8).
    return l > 1e-6f ? Vec2{x / l, y / l} : Vec2{};
  }
  // Component-wise a + (b - a) * t, t clamped to 0..1.
  static Vec2 Lerp(Vec2 a, Vec2 b, float t) {
    // Clamping keeps the result from running past either end: t = 1.5 acts as 1.
    t = Mathf::Clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
};

constexpr Vec2 operator*(float s, Vec2 v) {
  return v * s;
}
