#include "platform/core/quat.h"

#include <cmath>
#include <limits>

namespace {

// x*x + y*y + z*z + w*w in double, which holds the square of any float (and of the smallest ones,
// which a float's square would lose), so only a component that is itself infinite or NaN makes it
// non-finite.
double SquaredLength(const Quat& q) {
  const double x = q.x, y = q.y, z = q.z, w = q.w;
  return x * x + y * y + z * z + w * w;
}

struct Basis {
  float m[3][3];
};

Basis ToMatrix(const Quat& q) {
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  return {{{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
           {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
           {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}}};
}

Quat FromMatrix(const Basis& b) {
  const auto& m = b.m;
  const float trace = m[0][0] + m[1][1] + m[2][2];
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s, 0.25f * s};
  } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
    float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2;
    q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s, (m[2][1] - m[1][2]) / s};
  } else if (m[1][1] > m[2][2]) {
    float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2;
    q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[0][2] - m[2][0]) / s};
  } else {
    float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2;
    q = {(m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[1][0] - m[0][1]) / s};
  }
  return q.Normalized();
}

}  // namespace

Quat Quat::Euler(Vec3 d) {
  const float hx = d.x * Mathf::kDeg2Rad * 0.5f;
  const float hy = d.y * Mathf::kDeg2Rad * 0.5f;
  const float hz = d.z * Mathf::kDeg2Rad * 0.5f;
  const Quat qx{std::sin(hx), 0, 0, std::cos(hx)};
  const Quat qy{0, std::sin(hy), 0, std::cos(hy)};
  const Quat qz{0, 0, std::sin(hz), std::cos(hz)};
  return qy * qx * qz;
}

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
  const Vec3 n = axis.Normalized();
  const float h = degrees * Mathf::kDeg2Rad * 0.5f;
  const float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up) {
  const Vec3 f = forward.Normalized();
  if (f.SqrLength() == 0.0f) return Identity();
  Vec3 r = Vec3::Cross(up, f);
  if (r.SqrLength() < 1e-12f) {
    // forward parallel to up: pick any perpendicular right axis.
    r = Vec3::Cross(std::fabs(f.y) < 0.99f ? Vec3::Up() : Vec3::Right(), f);
  }
  r = r.Normalized();
  const Vec3 u = Vec3::Cross(f, r);
  Basis b{{{r.x, u.x, f.x}, {r.y, u.y, f.y}, {r.z, u.z, f.z}}};
  return FromMatrix(b);
}

Quat Quat::LookRotation(Vec3 forward, Vec3 up, Quat current) {
  // Normalized() is zero for these lengths and for NaN.
  if (forward.Normalized().SqrLength() == 0.0f) return current;
  return LookRotation(forward, up);
}

Quat Quat::Lerp(Quat a, Quat b, float t) {
  t = Mathf::Clamp01(t);
  if (Dot(a, b) < 0.0f) b = {-b.x, -b.y, -b.z, -b.w};
  const float u = 1.0f - t;
  return Quat{a.x * u + b.x * t, a.y * u + b.y * t, a.z * u + b.z * t, a.w * u + b.w * t}
      .Normalized();
}

float Quat::Angle(Quat a, Quat b) {
  const float d = std::fmin(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
  return 2.0f * std::acos(d) * Mathf::kRad2Deg;
}

Vec3 Quat::EulerAngles() const {
  const Basis b = ToMatrix(Normalized());
  const auto& m = b.m;
  const float sx = std::clamp(-m[1][2], -1.0f, 1.0f);
  float ex, ey, ez;
  ex = std::asin(sx);
  if (std::fabs(sx) < 0.9999995f) {
    ey = std::atan2(m[0][2], m[2][2]);
    ez = std::atan2(m[1][0], m[1][1]);
  } else {
    // Gimbal lock: Z and Y turn about the same axis; put it all on Y.
    ey = std::atan2(-m[2][0], m[0][0]);
    ez = 0.0f;
  }
  return {Mathf::WrapDegrees(ex * Mathf::kRad2Deg), Mathf::WrapDegrees(ey * Mathf::kRad2Deg),
          Mathf::WrapDegrees(ez * Mathf::kRad2Deg)};
}

Quat Quat::Inverse() const {
  const double n = SquaredLength(*this);
  // The largest component of the inverse is at most 1 / length: past a float for the tiniest.
  if (!(n > 0.0) || !std::isfinite(n) || 1.0 / std::sqrt(n) > std::numeric_limits<float>::max())
    return Identity();
  return {static_cast<float>(-x / n), static_cast<float>(-y / n), static_cast<float>(-z / n),
          static_cast<float>(w / n)};
}

Quat Quat::Normalized() const {
  const double n = std::sqrt(SquaredLength(*this));
  if (!(n > 0.0) || !std::isfinite(n)) return Identity();
  return {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n),
          static_cast<float>(w / n)};
}

Vec3 Quat::operator*(Vec3 v) const {
  // v' = v + 2w (q x v) + 2 q x (q x v)
  const Vec3 q{x, y, z};
  const Vec3 t = Vec3::Cross(q, v) * 2.0f;
  return v + t * w + Vec3::Cross(q, t);
}
