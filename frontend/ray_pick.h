#pragma once
// Picks the node a ray points at among the nodes the world draws: the nearest hit of the ray on
// the bounding box of an active mesh renderer's primitive (its size times its node's scale,
// turned with its node), UI nodes left out.

#include <optional>

#include "platform/core/quat.h"
#include "platform/core/ray.h"
#include "platform/core/vec3.h"

class Engine;
class SceneNode;

// Distance along `ray` (unit direction) to the box of extents `size` centred at `centre` and
// turned by `rotation`; nullopt when the ray misses it or it lies behind the origin (a ray that
// starts inside hits at 0).
std::optional<float> RayBoxDistance(const Ray& ray, Vec3 centre, Quat rotation, Vec3 size);

// The nearest drawn node on `ray`, or nullptr. The pointer serves the current frame only.
SceneNode* PickNode(Engine& engine, const Ray& ray);
