#include "platform/ui/camera.h"

#include "platform/scene/engine.h"

namespace {
Camera* FindMain(SceneNode& n) {
  if (n.ActiveInHierarchy() && n.CompareTag("MainCamera"))
    for (Camera* c : n.GetComponents<Camera>())
      if (c->Enabled()) return c;
  for (const auto& child : n.Children())
    if (Camera* c = FindMain(*child)) return c;
  return nullptr;
}
}  // namespace

Camera* Camera::Main() {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  for (const auto& root : e->Roots())
    if (Camera* c = FindMain(*root)) return c;
  return nullptr;
}

void Camera::DescribeFields(FieldTableBuilder<Camera>& b) {
  b.Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClip", &Camera::nearClip)
      .Field("farClip", &Camera::farClip);
}
