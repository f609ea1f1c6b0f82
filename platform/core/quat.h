#pragma once
// Unit quaternion rotation. Euler angles are degrees applied about Z, then X, then Y;
// the product a * b applies b first, then a.

#include "platform/core/vec3.h"

struct Quat {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quat Identity() { return {0, 0, 0, 1}; }
  // Rotation from Euler angles in degrees: about Z first, then X, then Y.
  static Quat Euler(Vec3 degrees);
  static Quat Euler(float x, float y, float z) { return Euler(Vec3{x, y, z}); }
  // Rotation of `degrees` about `axis` (normalised inside).
  static Quat AngleAxis(float degrees, Vec3 axis);
  // Rotation whose forward axis is `forward` and whose up axis leans towards `up`; identity for a
  // `forward` of length 1e-6 or less.
  static Quat LookRotation(Vec3 forward, Vec3 up = Vec3::Up());
  // The same, but `current` for a `forward` of length 1e-6 or less (or NaN): a node turned along
  // a direction that is not there (a step without motion) keeps its rotation.
  static Quat LookRotation(Vec3 forward, Vec3 up, Quat current);
  // Normalised linear interpolation along the shorter arc, t clamped to 0..1.
  static Quat Lerp(Quat a, Quat b, float t);
  static constexpr float Dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // Angle in degrees between two rotations.
  static float Angle(Quat a, Quat b);

  // Euler angles in degrees, each in [0, 360), that rebuild this rotation with Euler().
  Vec3 EulerAngles() const;
  // The inverse (for a unit quaternion, the inverse rotation); identity for a zero or
  // non-finite quaternion and for one so short that its inverse is beyond a float.
  Quat Inverse() const;
  // The unit quaternion of the same direction, for any finite length, the largest and the
  // smallest floats included; identity for a zero quaternion or one with an infinite or NaN
  // component.
  Quat Normalized() const;

  constexpr Quat operator*(Quat b) const {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
            w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
  }
  // Rotates a vector.
  Vec3 operator*(Vec3 v) const;
  constexpr bool operator==(const Quat&) const = default;
};
