/*
 * Forwards game code's sphere and ray queries to the current engine's physics world, and answers
 * with an empty result when there is no engine or no world.
 */
#include "platform/physics/physics.h"

#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/engine.h"
#include "platform/scene/layers.h"

namespace Physics {

std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, unsigned layerMask) {
  Engine* engine = Engine::Current();
  if (!engine) {
    Log::Error("Physics.OverlapSphere without a running engine");
    return {};
  }
  PhysicsWorld* world = PhysicsWorld::Of(*engine);
  return world ? world->OverlapSphere(centre, radius, layerMask) : std::vector<Collider*>{};
}

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, unsigned layerMask,
             bool hitTriggers) {
  // Cleared before the early returns, so a failed cast never leaves the collider of an earlier one
  // in a reused hit.
  hit = RaycastHit{};
  Engine* engine = Engine::Current();
  if (!engine) {
    Log::Error("Physics.Raycast without a running engine");
    return false;
  }
  PhysicsWorld* world = PhysicsWorld::Of(*engine);
  return world && world->Raycast(ray, maxDistance, layerMask, hitTriggers, hit);
}

unsigned LayerMask(std::string_view layerName) {
  const int layer = Layers::NameToLayer(layerName);
  // A negative layer must not reach the shift, which would be undefined; layer 3 gives 8.
  return layer < 0 ? 0u : 1u << layer;
}

}  // namespace Physics
