/*
 * Finds the scene's main camera and converts between screen pixels and world points. Both
 * directions share the same half-angle tangent and aspect ratio, so a change to one projection
 * must be matched in the other.
 */
#include "platform/ui/camera.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input_module.h"
#include "platform/scene/engine.h"

namespace {
// Depth first, a node before its children, so the order of roots and children decides between
// several candidates.
Camera* FindMain(SceneNode& n) {
  if (n.ActiveInHierarchy() && n.CompareTag("MainCamera"))
    for (Camera* c : n.GetComponents<Camera>())
      if (c->Enabled()) return c;
  for (const auto& child : n.Children())
    if (Camera* c = FindMain(*child)) return c;
  return nullptr;
}

constexpr float kMinFov = 0.01f;
constexpr float kMaxFov = 179.0f;

// Clamped here as well because fieldOfView is a public field that can be set without
// SetFieldOfView; near 180 degrees the tangent grows without bound.
float TanHalfFov(float fov) {
  return std::tan(std::clamp(fov, kMinFov, kMaxFov) * 0.5f * Mathf::kDeg2Rad);
}
}  // namespace

Camera* Camera::Main() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  for (const auto& root : e->Roots())
    if (Camera* c = FindMain(*root)) return c;
  return nullptr;
}

void Camera::SetFieldOfView(float degrees) {
  fieldOfView = std::clamp(degrees, kMinFov, kMaxFov);
}

Vec3 Camera::Position() const {
  return Node().Position();
}

float Camera::Aspect() const {
  return static_cast<float>(Input::ScreenWidth()) / static_cast<float>(Input::ScreenHeight());
}

// On a 1920x1080 screen with a 90 degree field of view, the top right corner (1920, 0) gives nx =
// 1, ny = 1 and t = 1, so the direction is about (1.78, 1, 1).
Vec3 Camera::ViewDirection(Vec2 screen) const {
  const float w = static_cast<float>(Input::ScreenWidth());
  const float h = static_cast<float>(Input::ScreenHeight());
  const float t = TanHalfFov(fieldOfView);
  const float nx = 2.0f * screen.x / w - 1.0f;
  const float ny = 1.0f - 2.0f * screen.y / h;
  return {nx * t * (w / h), ny * t, 1.0f};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  // The direction has z = 1, so multiplying by screen.z puts the point at exactly that depth, not
  // at that distance.
  const Vec3 local = ViewDirection({screen.x, screen.y}) * screen.z;
  return Node().Position() + Node().Rotation() * local;
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Vec3 local = Node().Rotation().Inverse() * (world - Node().Position());
  const float w = static_cast<float>(Input::ScreenWidth());
  const float h = static_cast<float>(Input::ScreenHeight());
  // A point level with the camera has no projection; the centre of the screen stands in and avoids
  // a division by almost zero.
  if (std::fabs(local.z) < 1e-6f) return {0.5f * w, 0.5f * h, local.z};
  const float t = TanHalfFov(fieldOfView);
  const float nx = local.x / (local.z * t * (w / h));
  const float ny = local.y / (local.z * t);
  return {(nx + 1.0f) * 0.5f * w, (1.0f - ny) * 0.5f * h, local.z};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
  return {Node().Position(), (Node().Rotation() * ViewDirection(screen)).Normalized()};
}

void Camera::DescribeFields(FieldTableBuilder<Camera>& b) {
  b.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip);
}
