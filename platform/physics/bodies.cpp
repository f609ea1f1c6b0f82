// Bodies: their compound shapes in the dynamics world, kinematic push-out, the step and the
// write-back of dynamic poses.

#include <unordered_map>

#include "platform/physics/physics_world_internal.h"

namespace {

bool BodyLive(const Rigidbody& rb) {
  return rb.Node().ActiveInHierarchy() && !rb.MarkedForRemoval();
}

btTransform NodePose(const SceneNode& n) {
  return btTransform(ToBt(n.Rotation()), ToBt(n.Position()));
}

// True when the node's world pose was written (by anyone, to any value, through an ancestor or
// a reparent too) since the simulation last wrote it back.
bool PoseWritten(const BodyState& b, const SceneNode& node) {
  // Version 0 means the simulation has not written this body back yet, which counts as written.
  // Callers that must tell a first pass from an outside move test for 0 themselves.
  return b.writtenVersion == 0 || node.PoseVersion() != b.writtenVersion;
}

// Call it after the node has been given its pose: the version those writes leave behind is the one
// later compared, so recording earlier would make the simulation's own write look like an outside
// move.
void RecordWritten(BodyState& b, const SceneNode& node, const btTransform& pose) {
  b.writtenVersion = node.PoseVersion();
  b.writtenPose = pose;
}

}  // namespace

// The order matters: the body leaves the world before it is freed, and it is freed before the
// compound it points to. The children go last because they hold the shapes the compound refers to.
// Does no harm on a body that was never built.
void PhysicsWorld::Impl::DetachBody(BodyState& b) {
  if (b.rigid) bullet.World().removeRigidBody(b.rigid.get());
  b.rigid.reset();
  b.compound.reset();
  b.children.clear();
}

// Builds the Bullet body again only when the number of solids, a shape, a local pose (beyond a
// tolerance) or the kinematic flag differs; otherwise the existing body stays in the world with
// its motion.
void PhysicsWorld::Impl::SyncBodyShape(BodyState& b, const Rigidbody& rb, const btTransform& pose) {
  std::vector<CompoundChild> children;
  // Child poses are relative to the body, so moving the body with its solids does not count as a
  // change. Without rotation, a body at x = 10 with a collider at x = 12 has a child at x = 2, and
  // still has after both move by 5.
  const btTransform inv = pose.inverse();
  for (std::uint32_t slot : b.solids)
    children.push_back({colliders.parts[slot].shape, inv * colliders.Pose(slot)});
  bool same = b.rigid && children.size() == b.children.size() &&
              b.rigid->isKinematicObject() == rb.IsKinematic();
  for (std::size_t i = 0; same && i < children.size(); ++i)
    same = children[i].shape == b.children[i].shape &&
           NearTransform(children[i].local, b.children[i].local);
  if (same) return;

  // The component holds the velocity whether the body was simulated here or by Bullet.
  const btVector3 velocity = ToBt(rb.velocity_);
  // DetachBody clears b.children, so the new list is moved in only afterwards.
  DetachBody(b);
  b.children = std::move(children);
  b.compound = std::make_unique<btCompoundShape>();
  for (const CompoundChild& child : b.children)
    b.compound->addChildShape(child.local, child.shape.get());
  // Bullet takes a mass of zero as a body that forces do not move.
  const btScalar mass = rb.IsKinematic() ? 0.0f : EffectiveMass(rb);
  btVector3 inertia(0, 0, 0);
  if (mass > 0) b.compound->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound.get(), inertia);
  info.m_startWorldTransform = pose;
  b.rigid = std::make_unique<btRigidBody>(info);
  if (rb.IsKinematic()) {
    b.rigid->setCollisionFlags(b.rigid->getCollisionFlags() |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
    // A kinematic body is moved from outside, so Bullet must not put it to sleep.
    b.rigid->setActivationState(DISABLE_DEACTIVATION);
    bullet.World().addRigidBody(b.rigid.get(), kKinematicGroup, kStaticOrKinematicMask);
  } else {
    b.rigid->setLinearVelocity(velocity);
    bullet.World().addRigidBody(b.rigid.get(), kDynamicGroup, kDynamicMask);
  }
}

void PhysicsWorld::Impl::SyncBodies() {
  simulated.clear();
  for (std::uint32_t slot = 0; slot < bodies.size(); ++slot) {
    // A settled slot is passed over until its flag is cleared elsewhere.
    if (settled[slot]) continue;
    if (Rigidbody* rb = bodies[slot].body.Get()) SyncBody(slot, *rb);
  }
}

void PhysicsWorld::Impl::SyncBody(std::uint32_t slot, Rigidbody& rb) {
  BodyState& b = *bodies[slot].state;
  if (rb.IsKinematic()) {
    // Nothing of the step's simulation concerns it: what Simulate clears is cleared here.
    rb.velocityWritten_ = false;
    rb.pendingForce_ = Vec3{};
  } else {
    // Listed even when inactive or without solids, since Simulate clears the pending force of each
    // listed body and integrates those without solids itself.
    simulated.push_back(slot);
  }
  if (b.solids.empty() || !BodyLive(rb)) {
    DetachBody(b);
    // A live dynamic body without solids keeps its velocity, because Simulate goes on moving it.
    if (rb.IsKinematic() || !BodyLive(rb)) rb.velocity_ = Vec3{};
    settled[slot] = rb.IsKinematic() && b.solids.empty();
    return;
  }
  const SceneNode& node = rb.Node();
  const btTransform pose = NodePose(node);
  // A first pass is not a teleport, so a starting velocity survives it. Later, a pose written by
  // anyone but the simulation stops the body.
  const bool teleported = !rb.IsKinematic() && b.writtenVersion != 0 && PoseWritten(b, node);
  SyncBodyShape(b, rb, pose);
  btRigidBody& body = *b.rigid;
  if (rb.IsKinematic()) {
    // With both poses equal, Bullet derives no velocity for the kinematic body from its move.
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    rb.velocity_ = Vec3{};
    return;
  }
  if (teleported || b.writtenVersion == 0) {
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    if (teleported) {
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
      rb.velocity_ = Vec3{};
    }
    body.activate(true);
  }
  // Setting a velocity or adding a force does not wake a sleeping Bullet body, hence the explicit
  // activation here and below.
  if (rb.velocityWritten_) {
    body.setLinearVelocity(ToBt(rb.velocity_));
    body.activate(true);
  }
  // Must follow SyncBodyShape: adding a body to the world gives it the world's gravity, which this
  // replaces.
  body.setGravity(btVector3(0, rb.UseGravity() ? kGravity : 0.0f, 0));
  body.setMassProps(EffectiveMass(rb), body.getLocalInertia());
  if (rb.pendingForce_ != Vec3{}) {
    body.applyCentralForce(ToBt(rb.pendingForce_));
    body.activate(true);
  }
}

void PhysicsWorld::Impl::PushOutOfSolids() {
  for (std::uint32_t slot : withSolids) {
    Rigidbody* rb = bodies[slot].body.Get();
    if (!rb || !rb->IsKinematic() || !rb->PushOutOfSolids() || !BodyLive(*rb)) continue;
    PushOut(*bodies[slot].state, rb->Node());
  }
}

// Moves the node out of static solids in at most four rounds. Each round adds up one horizontal
// push per collider and solid met, moves the node by the sum and lets the solids follow. It stops
// early once nothing pushes; overlap left after the fourth round stays.
void PhysicsWorld::Impl::PushOut(BodyState& b, SceneNode& node) {
  // The deepest push out of each static solid met; only static solids pass the probe's filter.
  struct Deepest final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    std::unordered_map<const btCollisionObject*, btVector3> pushes;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      const btScalar d = cp.getDistance();
      // A negative distance is the depth of an overlap; zero or more means no overlap.
      if (d >= 0) return 0;
      const bool selfIs0 = w0->getCollisionObject() == self;
      const btCollisionObject* other =
          selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
      // The normal points from the second object to the first.
      btVector3 push = cp.m_normalWorldOnB * (-d) * (selfIs0 ? 1.0f : -1.0f);
      // Only sideways pushes count: a floor with normal (0, 1, 0) gives none, while a wall with
      // normal (1, 0, 0) and distance -0.2 gives 0.2 along x.
      push.setY(0);
      auto [it, added] = pushes.try_emplace(other, push);
      // Contact points of one solid describe the same overlap, so the longest push is kept instead
      // of the sum: 0.2 and 0.15 in one direction give 0.2, not 0.35.
      if (!added && push.length2() > it->second.length2()) it->second = push;
      return 0;
    }
  };
  if (b.solids.empty()) return;
  constexpr int kIterations = 4;
  for (int iter = 0; iter < kIterations; ++iter) {
    btVector3 total(0, 0, 0);
    for (std::uint32_t slot : b.solids) {
      Deepest cb;
      btCollisionObject& probe =
          bullet.Probe(0, *colliders.parts[slot].shape, colliders.Pose(slot));
      cb.self = &probe;
      cb.m_collisionFilterGroup = kProbeGroup;
      cb.m_collisionFilterMask = kProbeMask;
      bullet.World().contactTest(&probe, cb);
      for (auto& [obj, push] : cb.pushes) total += push;
    }
    // The length is squared, so this stops at pushes shorter than a millionth of a unit.
    if (total.length2() < 1e-12f) break;
    node.SetPositionUnfiltered(node.Position() + FromBt(total));
    // The solids follow at once, for the next round; their nodes' writes queued them as well.
    for (std::uint32_t slot : b.solids) {
      const SceneNode* n = colliders.source[slot].node.Get();
      if (!n) continue;
      // Without this refresh the next round would probe the old place and push the node by the
      // same amount again.
      colliders.rotation[slot] = n->Rotation();
      colliders.shape[slot].origin = n->TransformPoint(colliders.source[slot].center);
      colliders.UpdateBox(slot);
    }
  }
}

void PhysicsWorld::Impl::Simulate(float step) {
  // With zero sub-steps Bullet advances by the whole `step` at once instead of splitting it into
  // fixed steps.
  bullet.World().stepSimulation(step, 0, step);
  for (std::uint32_t slot : simulated) {
    Rigidbody* rb = bodies[slot].body.Get();
    if (!rb) continue;
    BodyState& b = *bodies[slot].state;
    // Cleared before the checks below, so that a body that has become inactive does not carry an
    // old force into a later step.
    rb->velocityWritten_ = false;
    const Vec3 force = rb->pendingForce_;
    rb->pendingForce_ = Vec3{};
    if (rb->IsKinematic() || !BodyLive(*rb)) continue;
    SceneNode& node = rb->Node();
    if (b.rigid) {
      const btTransform& t = b.rigid->getWorldTransform();
      // A body at rest where it last wrote itself leaves its node (and its listeners) alone.
      if (PoseWritten(b, node) || !SameTransform(t, b.writtenPose)) {
        node.SetPositionUnfiltered(FromBt(t.getOrigin()));
        node.SetRotation(FromBt(t.getRotation()));
      }
      rb->velocity_ = FromBt(b.rigid->getLinearVelocity());
      RecordWritten(b, node, t);
    } else {
      // A body without solid colliders meets nothing: integrate it here.
      if (b.writtenVersion != 0 && PoseWritten(b, node)) rb->velocity_ = Vec3{};
      const Vec3 g{0, rb->UseGravity() ? kGravity : 0.0f, 0};
      // The velocity is updated first and the new one moves the node. From rest without gravity, a
      // force of 10 on a mass of 2 over 0.1 s gives a speed of 0.5 and a move of 0.05.
      rb->velocity_ = rb->velocity_ + (g + force * (1.0f / EffectiveMass(*rb))) * step;
      node.SetPositionUnfiltered(node.Position() + rb->velocity_ * step);
      // Only the version matters here; the recorded pose is compared only for a body that Bullet
      // holds.
      RecordWritten(b, node, btTransform::getIdentity());
    }
  }
}
