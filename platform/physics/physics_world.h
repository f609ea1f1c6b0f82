#pragma once
// The physics service of one engine: an EngineModule created on first use (the first collider
// or body attached, or the first query), reached through PhysicsWorld::Of(engine). It keeps the
// simulation and the contact pairs; Bullet stays inside its source file.

#include <memory>
#include <vector>

#include "platform/core/vec3.h"
#include "platform/scene/engine_module.h"

class Engine;
class Collider;
class Rigidbody;
struct RaycastHit;

class PhysicsWorld final : public EngineModule {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;

  // The engine's physics world, created and registered on first call.
  static PhysicsWorld& Of(Engine& engine);

  // Components register themselves when attached and leave when destroyed.
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  // A setter wrote the collider's size or centre: its pairs begin again at the next step.
  void ShapeWritten(Collider& collider);

  // Queries (see physics.h).
  std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, unsigned layerMask);
  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, unsigned layerMask,
               bool hitTriggers, RaycastHit& hit);

  // EngineModule.
  void OnPhysicsStep(float step) override;
  void OnSceneUnload() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
