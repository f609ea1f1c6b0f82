#pragma once
// The physics service of one engine: an EngineModule installed with the engine's other modules
// (InstallEngineModules), reached through PhysicsWorld::Of(engine). It keeps the simulation and
// the contact pairs; Bullet stays inside its source files.
//
// One step, inside the frame's physics phase after the scripts' physics-step hooks:
//  1. colliders are brought in line with their nodes: all of them (enabled, active, not marked
//     for removal; nearest body; pose, scale, shape) after a change of the engine's hierarchy
//     (Engine::HierarchyVersion), else only those whose node's pose changed (pose change
//     notification) or whose enabled flag, trigger flag, size or centre was set; the static
//     field costs nothing while it stays put;
//  2. kinematic bodies that push out of solids are moved out of static solid colliders;
//  3. bodies: a dynamic body whose node's world pose was written since the body wrote it back
//     (SceneNode::PoseVersion; any write, even of the same value) is teleported (velocity
//     cleared); kinematic bodies take their node's pose; the simulation runs one step and
//     dynamic bodies write their pose back;
//  4. contacts: candidate pairs from the world's own grid (each collider under a body against
//     the static ones and against the other moving ones) are tested exactly; begin (then continue),
//     continue and end are dispatched from a snapshot in the order the pairs began. Ends owed
//     for colliders destroyed since the last step come first and name a detached stand-in copy
//     (same name, tag, layer, pose and shape) of the destroyed collider.

#include <memory>
#include <vector>

#include "platform/core/ray.h"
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

  // The engine's physics world; nullptr with one error when the engine has none installed.
  static PhysicsWorld* Of(Engine& engine);

  // Components register themselves when attached and leave when destroyed.
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  void AddBody(Rigidbody& body);
  void RemoveBody(Rigidbody& body);
  // A setter wrote the collider's size or centre: its pairs begin again at the next step.
  void ShapeWritten(Collider& collider);
  // The collider's enabled or trigger flag was set: it is read again at the next sync.
  static void StateChanged(Collider& collider);
  // The world pose of the collider's node changed: its pose is read again at the next sync.
  static void PoseChanged(Collider& collider);
  // The body's velocity or pending force was written: it is read in full at the next step.
  static void BodyWritten(Rigidbody& body);

  // Queries (see physics.h).
  std::vector<Collider*> OverlapSphere(Vec3 centre, float radius, unsigned layerMask);
  bool Raycast(const Ray& ray, float maxDistance, unsigned layerMask, bool hitTriggers,
               RaycastHit& hit);

  // EngineModule.
  void OnPhysicsStep(float step) override;
  void OnSceneUnload() override;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
