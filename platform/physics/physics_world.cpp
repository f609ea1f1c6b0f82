#include "platform/physics/physics_world.h"

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"

struct PhysicsWorld::Impl {};

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>()) { (void)engine; }
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
  if (auto* w = engine.Module<PhysicsWorld>()) return *w;
  return engine.AddModule(std::make_unique<PhysicsWorld>(engine));
}

void PhysicsWorld::AddCollider(Collider&) {}
void PhysicsWorld::RemoveCollider(Collider&) {}
void PhysicsWorld::AddBody(Rigidbody&) {}
void PhysicsWorld::RemoveBody(Rigidbody&) {}
void PhysicsWorld::ShapeWritten(Collider&) {}
std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3, float, unsigned) { return {}; }
bool PhysicsWorld::Raycast(Vec3, Vec3, float, unsigned, bool, RaycastHit&) { return false; }
void PhysicsWorld::OnPhysicsStep(float) {}
void PhysicsWorld::OnSceneUnload() {}
