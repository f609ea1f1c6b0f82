/*
 * Walks the scene tree from each root and keeps the closest hit of the ray on the turned box
 * around a drawn shape. One Nearest carries the best node and distance through the whole walk, so
 * separate trees compete with each other. The box test narrows an interval of distances along the
 * ray, axis by axis, until it is empty or all three axes agree.
 */
#include "frontend/ray_pick.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "frontend/primitive_mesh_data.h"
#include "platform/scene/engine.h"
#include "platform/ui/mesh_renderer.h"

namespace {

struct Nearest {
  int uiLayer;
  const Ray& ray;
  SceneNode* node = nullptr;
  float distance = std::numeric_limits<float>::infinity();

  void Visit(SceneNode& n) {
    // Returning here also skips the children, so an inactive or UI node hides its whole subtree. A
    // negative uiLayer turns the layer test off.
    if (!n.ActiveSelf() || (uiLayer >= 0 && n.Layer() == uiLayer)) return;
    for (const MeshRenderer* r : n.GetComponents<MeshRenderer>()) {
      if (!r->Enabled() || DrawnPrimitiveIndex(r->mesh) < 0) continue;
      Vec3 size = Vec3::Scale(r->size, n.LossyScale());
      // A plane has no thickness; a sliver of one keeps it pickable.
      if (r->mesh == PrimitiveMesh::Plane) size.y = 0.01f;
      const auto d = RayBoxDistance(ray, n.Position(), n.Rotation(), size);
      // On equal distances the node visited first stays, so a parent wins over its child.
      if (d && *d < distance) {
        distance = *d;
        node = &n;
      }
    }
    for (const auto& child : n.Children()) Visit(*child);
  }
};

}  // namespace

std::optional<float> RayBoxDistance(const Ray& ray, Vec3 centre, Quat rotation, Vec3 size) {
  // In the box's own axes the box is -half..half on each axis (slab test).
  const Quat inverse = rotation.Inverse();
  const Vec3 o = inverse * (ray.origin - centre);
  const Vec3 d = inverse * ray.direction;
  const float origin[3] = {o.x, o.y, o.z};
  const float direction[3] = {d.x, d.y, d.z};
  const float half[3] = {std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f,
                         std::fabs(size.z) * 0.5f};
  // Starting at 0 drops hits behind the origin: for half 1, an origin at 5 looking along + gives
  // -6..-4, and 0 > -4 misses.
  float near = 0.0f;
  float far = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    // Nearly parallel to this pair of faces: the division would blow up, so only the origin's
    // place between them counts.
    if (std::fabs(direction[axis]) < 1e-9f) {
      if (std::fabs(origin[axis]) > half[axis]) return std::nullopt;
      continue;
    }
    float t0 = (-half[axis] - origin[axis]) / direction[axis];
    float t1 = (half[axis] - origin[axis]) / direction[axis];
    if (t0 > t1) std::swap(t0, t1);
    near = std::max(near, t0);
    far = std::min(far, t1);
    if (near > far) return std::nullopt;
  }
  return near;
}

SceneNode* PickNode(Engine& engine, const Ray& ray) {
  Nearest nearest{engine.LayerNames().NameToLayer("UI"), ray};
  for (const auto& root : engine.Roots()) nearest.Visit(*root);
  return nearest.node;
}
