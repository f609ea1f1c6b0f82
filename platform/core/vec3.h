/*
 * Plain value type for three-dimensional arithmetic, and the base of the quaternion code's axis
 * work. Operators return new vectors, except the compound assignments, which change their operand.
 * Normalising signals a missing direction by returning zero, which callers test for.
 */
#pragma once
// Three-component float vector: positions, scales, directions and Euler angles in degrees.

#include "platform/core/mathf.h"

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vec3 Zero() { return {0, 0, 0}; }
  static constexpr Vec3 One() { return {1, 1, 1}; }
  static constexpr Vec3 Up() { return {0, 1, 0}; }
  static constexpr Vec3 Right() { return {1, 0, 0}; }
  static constexpr Vec3 Forward() { return {0, 0, 1}; }

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  constexpr Vec3& operator-=(Vec3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  constexpr Vec3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  constexpr bool operator==(const Vec3&) const = default;

  float Length() const { return std::sqrt(x * x + y * y + z * z); }
  // Saves the square root; limits must be squared to match, so a length of 1e-6 is compared as
  // 1e-12.
  constexpr float SqrLength() const { return x * x + y * y + z * z; }
  Vec3 Normalized() const {
    float l = Length();
    // Quat::LookRotation relies on the zero result for tiny or NaN lengths to recognise a
    // direction that is not there.
    return l > 1e-6f ? Vec3{x / l, y / l, z / l} : Vec3{};
  }

  static constexpr float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Cross product; with +X right, +Y up and +Z forward, Cross(Up, Forward) is Right.
  static constexpr Vec3 Cross(Vec3 a, Vec3 b) {
    // Order matters, as swapping the arguments flips the sign. For Up and Forward, x is 1 * 1 - 0
    // * 0 = 1 and the other two are 0.
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static constexpr Vec3 Scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
  // Component-wise a + (b - a) * t, t clamped to 0..1.
  static Vec3 Lerp(Vec3 a, Vec3 b, float t) {
    t = Mathf::Clamp01(t);
    // From 2 to 10 with t = 0.25, a component becomes 2 + 8 * 0.25 = 4.
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
  }
};

constexpr Vec3 operator*(float s, Vec3 v) {
  return v * s;
}
