#pragma once
// The bodies' side of the physics world, by body slot (dense: a removed body's slot is taken by
// the last one). A body's Bullet parts exist while it has solid colliders and is live: a
// compound of its solids' shapes and a rigid body in the dynamics world.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/physics/bullet_internal.h"
#include "platform/physics/rigidbody.h"

namespace physics_detail {

// One shape of a body's compound: the collider slot's shape at its pose relative to the body.
struct CompoundChild {
  std::shared_ptr<btCollisionShape> shape;
  btTransform local;
};

struct BodyState {
  std::vector<std::uint32_t> solids;  // slots of its live solid colliders, by slot
  std::vector<CompoundChild> children;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rigid;  // in the dynamics world while set
  // The node's pose version right after the simulation last wrote the node's pose (0: never;
  // a write makes it at least 1), and the pose written.
  std::uint64_t writtenVersion = 0;
  btTransform writtenPose = btTransform::getIdentity();
};

struct BodySlot {
  Ref<Rigidbody> body;
  std::unique_ptr<BodyState> state;
};

// Scene files write the field directly: a mass that is not positive counts as 1.
inline float EffectiveMass(const Rigidbody& rb) {
  return rb.Mass() > 0.0f ? rb.Mass() : 1.0f;
}

}  // namespace physics_detail
