#pragma once
// Physics queries for game code, on the current engine's physics world. Results are valid
// now; keep Ref<Collider> rather than the pointers across frames.

#include <string_view>
#include <vector>

#include "platform/core/ray.h"
#include "platform/core/vec3.h"

class Collider;

// The nearest hit of a ray.
struct RaycastHit {
  Vec3 point;
  Vec3 normal;
  float distance = 0.0f;
  Collider* collider = nullptr;
};

namespace Physics {
inline constexpr unsigned kAllLayers = ~0u;

// Colliders whose shape overlaps the sphere, triggers included; disabled colliders, inactive
// nodes and nodes marked for removal left out; in collider creation order.
std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, unsigned layerMask = kAllLayers);
// The nearest collider of the layers in `layerMask` along the ray within `maxDistance`; false
// when none. The ray's direction need not be normalised: distances are in world units. A
// camera's screen ray (Camera::ScreenPointToRay) picks what is under a screen point.
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, unsigned layerMask = kAllLayers,
             bool hitTriggers = true);
// Bit mask of one named layer; 0 for an unknown name.
unsigned LayerMask(std::string_view layerName);
}  // namespace Physics
