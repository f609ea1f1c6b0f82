#pragma once
// A body on a node: the colliders on that node and below (up to the next body) move with it.
// Dynamic: gravity (-9.81 on y), velocity and forces, collides with solid colliders, writes its
// pose to its node after each step; a world-pose write to the node teleports the body and
// clears its velocity. Kinematic: follows its node, moved by nothing but the game.

#include <cstdint>

#include "platform/core/vec3.h"
#include "platform/scene/component.h"
#include "platform/scene/field_table.h"

class PhysicsWorld;

class Rigidbody final : public Component {
 public:
  Rigidbody() = default;
  ~Rigidbody() override;

  float Mass() const { return mass_; }
  void SetMass(float mass);
  bool IsKinematic() const { return isKinematic_; }
  void SetKinematic(bool kinematic);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool gravity) { useGravity_ = gravity; }
  // Kinematic bodies only: after the physics-step hooks, the body's solid colliders are pushed
  // out of static solid colliders horizontally (no gravity, height kept).
  bool PushOutOfSolids() const { return pushOutOfSolids_; }
  void SetPushOutOfSolids(bool push) { pushOutOfSolids_ = push; }

  // Linear velocity in world space (dynamic bodies; zero for kinematic ones).
  Vec3 Velocity() const { return velocity_; }
  void SetVelocity(Vec3 velocity);
  // Adds a world-space force applied over the next physics step (dynamic bodies only).
  void AddForce(Vec3 force);
  // Explosion of `force` at `centre` reaching `radius`: nothing beyond the radius, otherwise a
  // force along (position - centre), up when they coincide, of force x (1 - distance / radius),
  // applied over the next physics step.
  void AddExplosionForce(float force, Vec3 centre, float radius);
  // The force waiting for the next step.
  Vec3 PendingForce() const { return pendingForce_; }

  static void DescribeFields(FieldTableBuilder<Rigidbody>& b);

 protected:
  void OnAttached() override;

 private:
  friend class PhysicsWorld;
  float mass_ = 1.0f;
  bool isKinematic_ = false;
  bool useGravity_ = true;
  bool pushOutOfSolids_ = false;
  Vec3 velocity_;
  bool velocityWritten_ = false;
  Vec3 pendingForce_;
  // The world that holds the body's state, and its slot there (set while attached).
  PhysicsWorld* world_ = nullptr;
  std::uint32_t slot_ = ~std::uint32_t{0};
};
