/*
 * Keeps a body's settings and the velocity and force written between steps. Attaching enters it in
 * the engine's physics world, and destruction takes it out. Kinematic, velocity and force writes
 * store their value, then clear the world's settled mark so that the body pass reads the body
 * again.
 */
#include "platform/physics/rigidbody.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/engine.h"

Rigidbody::~Rigidbody() {
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody::OnAttached() {
  if (PhysicsWorld* world = PhysicsWorld::Of(Node().GetEngine())) world->AddBody(*this);
}

void Rigidbody::SetMass(float mass) {
  // Negated so that NaN is refused too.
  if (!(mass > 0.0f)) {
    Log::Error("Rigidbody mass must be positive");
    return;
  }
  mass_ = mass;
}

void Rigidbody::SetKinematic(bool kinematic) {
  isKinematic_ = kinematic;
  PhysicsWorld::BodyWritten(*this);
}

void Rigidbody::SetVelocity(Vec3 velocity) {
  if (isKinematic_) return;
  velocity_ = velocity;
  velocityWritten_ = true;
  PhysicsWorld::BodyWritten(*this);
}

void Rigidbody::AddForce(Vec3 force) {
  if (isKinematic_) return;
  // Calls before the next step add up instead of replacing each other.
  pendingForce_ = pendingForce_ + force;
  PhysicsWorld::BodyWritten(*this);
}

void Rigidbody::AddExplosionForce(float force, Vec3 centre, float radius) {
  if (isKinematic_ || !(radius > 0.0f)) return;
  const Vec3 d = Node().Position() - centre;
  const float distance = d.Length();
  if (distance > radius) return;
  const Vec3 dir = distance > 0.0f ? d * (1.0f / distance) : Vec3::Up();
  // With force 100, radius 4 and distance 1 this adds 75; at the radius itself it adds 0.
  AddForce(dir * (force * (1.0f - distance / radius)));
}

void Rigidbody::DescribeFields(FieldTableBuilder<Rigidbody>& b) {
  b.Field("mass", &Rigidbody::mass_)
      .Field("isKinematic", &Rigidbody::isKinematic_)
      .Field("useGravity", &Rigidbody::useGravity_)
      .Field("pushOutOfSolids", &Rigidbody::pushOutOfSolids_);
}
