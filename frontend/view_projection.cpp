/*
 * Builds the camera's combined matrix and uses it to turn world points into pixels. The camera
 * overload takes pose and lens from the node and component, and the other makes the values usable
 * before any division. Drawing and projection share the resulting matrix, so both put a point in
 * the same place.
 */
#include "frontend/view_projection.h"

#include <algorithm>
#include <cmath>

#include "platform/core/mathf.h"
#include "platform/scene/scene_node.h"
#include "platform/ui/camera.h"

namespace {
// At 0 degrees the tangent is 0 and its inverse infinite; near 180 the tangent itself runs away.
constexpr float kMinFov = 0.01f;
constexpr float kMaxFov = 179.0f;
constexpr float kMinNear = 0.001f;
}  // namespace

// The product applies b first, then this matrix, to a point.
Mat4 Mat4::operator*(const Mat4& b) const {
  Mat4 r;
  for (int col = 0; col < 4; ++col)
    for (int row = 0; row < 4; ++row) {
      float sum = 0.0f;
      for (int k = 0; k < 4; ++k) sum += m[k * 4 + row] * b.m[col * 4 + k];
      r.m[col * 4 + row] = sum;
    }
  return r;
}

void Mat4::Transform(Vec3 p, float out[4]) const {
  for (int row = 0; row < 4; ++row)
    out[row] = m[row] * p.x + m[4 + row] * p.y + m[8 + row] * p.z + m[12 + row];
}

CameraView MakeCameraView(const Camera& camera, int width, int height) {
  const SceneNode& node = camera.Node();
  return MakeCameraView(node.Position(), node.Rotation(), camera.fieldOfView, camera.nearClip,
                        camera.farClip, width, height);
}

CameraView MakeCameraView(Vec3 position, Quat rotation, float fieldOfView, float nearClip,
                          float farClip, int width, int height) {
  CameraView v;
  v.position = position;
  v.right = rotation * Vec3::Right();
  v.up = rotation * Vec3::Up();
  v.forward = rotation * Vec3::Forward();
  v.width = std::max(width, 1);
  v.height = std::max(height, 1);
  v.nearClip = std::isfinite(nearClip) ? std::max(nearClip, kMinNear) : 0.3f;
  // The projection divides by far minus near, so the two must differ: near 0.3 with far 0.2 gives
  // far 300.
  v.farClip =
      std::isfinite(farClip) && farClip > v.nearClip * 1.001f ? farClip : v.nearClip * 1000.0f;
  // NaN would pass through clamp, so it is caught first; infinities clamp to the limits.
  const float fov = std::isnan(fieldOfView) ? 60.0f : std::clamp(fieldOfView, kMinFov, kMaxFov);
  // At 60 degrees f is about 1.732, which on 720 rows makes pixelsPerUnit about 623.5.
  const float f = 1.0f / std::tan(fov * 0.5f * Mathf::kDeg2Rad);
  const float aspect = static_cast<float>(v.width) / static_cast<float>(v.height);
  v.pixelsPerUnit = f * 0.5f * static_cast<float>(v.height);

  // World to camera space: the rows are the camera's axes, after moving the camera to the origin.
  Mat4 view;
  const Vec3 axes[3] = {v.right, v.up, v.forward};
  for (int row = 0; row < 3; ++row) {
    view.m[row] = axes[row].x;
    view.m[4 + row] = axes[row].y;
    view.m[8 + row] = axes[row].z;
    view.m[12 + row] = -Vec3::Dot(axes[row], position);
  }
  view.m[15] = 1.0f;

  // Camera space (+z forward) to clip space: depth -1 at the near plane, +1 at the far one.
  Mat4 projection;
  const float n = v.nearClip, fa = v.farClip;
  projection.m[0] = f / aspect;
  projection.m[5] = f;
  projection.m[10] = (fa + n) / (fa - n);
  // Copies the camera-space depth into clip w, where ProjectToScreen reads it back.
  projection.m[11] = 1.0f;
  projection.m[14] = -2.0f * fa * n / (fa - n);
  v.viewProjection = projection * view;
  return v;
}

Vec3 ProjectToScreen(const CameraView& view, Vec3 world) {
  float clip[4];
  view.viewProjection.Transform(world, clip);
  const float depth = clip[3];
  const float w = static_cast<float>(view.width), h = static_cast<float>(view.height);
  // Beside the camera the division has no usable result, so the screen's centre stands in.
  if (std::fabs(depth) < 1e-6f) return {0.5f * w, 0.5f * h, depth};
  // Behind the camera the negative depth mirrors x and y, so callers must check z before using the
  // pixel.
  const float nx = clip[0] / depth, ny = clip[1] / depth;
  return {(nx + 1.0f) * 0.5f * w, (1.0f - ny) * 0.5f * h, depth};
}
