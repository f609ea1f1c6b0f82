// Bodies: their compound shapes in the simulation, kinematic push-out, the step and the
// write-back of dynamic poses.

#include <unordered_map>

#include "platform/physics/physics_world_internal.h"

void PhysicsWorld::Impl::DetachBody(BodyState& b) {
  if (b.inWorld) dynWorld->removeRigidBody(b.body.get());
  b.inWorld = false;
}

bool PhysicsWorld::Impl::BodyLive(const Rigidbody& rb) {
  return rb.Node().ActiveInHierarchy() && !rb.MarkedForRemoval();
}

btTransform PhysicsWorld::Impl::NodePose(const SceneNode& n) const {
  return btTransform(ToBt(n.Rotation()), ToBt(n.Position()));
}

bool PhysicsWorld::Impl::PoseWritten(const BodyState& b) {
  return !b.written || b.rb->Node().PoseVersion() != b.writtenVersion;
}

void PhysicsWorld::Impl::RecordWritten(BodyState& b, const btTransform& pose) {
  b.written = true;
  b.writtenVersion = b.rb->Node().PoseVersion();
  b.writtenPose = pose;
}

void PhysicsWorld::Impl::SyncBodyShape(BodyState& b, const btTransform& pose) {
  Rigidbody& rb = *b.rb;
  std::vector<std::pair<std::uint64_t, btTransform>> children;
  const btTransform inv = pose.inverse();
  for (ColliderState* s : b.solids) children.emplace_back(s->shapeId, inv * PoseOf(s->slot));
  bool same =
      b.body && children.size() == b.children.size() && b.kinematicInWorld == rb.IsKinematic();
  for (std::size_t i = 0; same && i < children.size(); ++i)
    same = children[i].first == b.children[i].first &&
           NearTransform(children[i].second, b.children[i].second);
  if (same) return;

  // The mirror holds the velocity whether the body was simulated here or by Bullet.
  const btVector3 velocity = ToBt(rb.velocity_);
  if (b.body) DetachBody(b);
  b.children = std::move(children);
  b.compound = std::make_unique<btCompoundShape>();
  for (std::size_t i = 0; i < b.solids.size(); ++i)
    b.compound->addChildShape(b.children[i].second, b.solids[i]->shape.get());
  const btScalar mass = rb.IsKinematic() ? 0.0f : EffectiveMass(rb);
  btVector3 inertia(0, 0, 0);
  if (mass > 0) b.compound->calculateLocalInertia(mass, inertia);
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b.compound.get(), inertia);
  info.m_startWorldTransform = pose;
  b.body = std::make_unique<btRigidBody>(info);
  if (rb.IsKinematic()) {
    b.body->setCollisionFlags(b.body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.body->setActivationState(DISABLE_DEACTIVATION);
    dynWorld->addRigidBody(b.body.get(), btBroadphaseProxy::KinematicFilter,
                           btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^
                               btBroadphaseProxy::KinematicFilter);
  } else {
    b.body->setLinearVelocity(velocity);
    dynWorld->addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter,
                           btBroadphaseProxy::AllFilter);
  }
  b.kinematicInWorld = rb.IsKinematic();
  b.inWorld = true;
}

void PhysicsWorld::Impl::SyncBodies() {
  simulated.clear();
  // The components are asked for a few bodies ahead: they are spread over the heap.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < bodyList.size(); ++i) {
    if (i + kAhead < bodyList.size()) Prefetch(&bodyList[i + kAhead].rb->isKinematic_);
    BodyEntry& entry = bodyList[i];
    Rigidbody& rb = *entry.rb;
    if (entry.clean && rb.IsKinematic()) continue;
    entry.clean = false;
    if (rb.IsKinematic()) {
      // Nothing of the step's simulation concerns it: what Simulate clears is cleared here.
      rb.velocityWritten_ = false;
      rb.pendingForce_ = Vec3{};
    } else {
      simulated.push_back(entry.state);
    }
    BodyState& b = *entry.state;
    if (b.solids.empty() || !BodyLive(rb)) {
      DetachBody(b);
      b.children.clear();
      if (rb.IsKinematic() || !BodyLive(rb)) rb.velocity_ = Vec3{};
      entry.clean = rb.IsKinematic() && b.solids.empty();
      continue;
    }
    const btTransform pose = NodePose(rb.Node());
    const bool teleported = !rb.IsKinematic() && b.written && PoseWritten(b);
    SyncBodyShape(b, pose);
    if (rb.IsKinematic()) {
      b.body->setWorldTransform(pose);
      b.body->setInterpolationWorldTransform(pose);
      rb.velocity_ = Vec3{};
      continue;
    }
    if (teleported || !b.written) {
      b.body->setWorldTransform(pose);
      b.body->setInterpolationWorldTransform(pose);
      if (teleported) {
        b.body->setLinearVelocity(btVector3(0, 0, 0));
        b.body->setAngularVelocity(btVector3(0, 0, 0));
        rb.velocity_ = Vec3{};
      }
      b.body->activate(true);
    }
    if (rb.velocityWritten_) {
      b.body->setLinearVelocity(ToBt(rb.velocity_));
      b.body->activate(true);
    }
    b.body->setGravity(btVector3(0, rb.UseGravity() ? kGravity : 0.0f, 0));
    b.body->setMassProps(EffectiveMass(rb), b.body->getLocalInertia());
    if (rb.pendingForce_ != Vec3{}) {
      b.body->applyCentralForce(ToBt(rb.pendingForce_));
      b.body->activate(true);
    }
  }
}

void PhysicsWorld::Impl::PushOutOfSolids() {
  struct Deepest final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* self = nullptr;
    std::unordered_map<const btCollisionObject*, btVector3> pushes;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
      const btScalar d = cp.getDistance();
      if (d >= 0) return 0;
      const bool selfIs0 = w0->getCollisionObject() == self;
      const btCollisionObject* other =
          selfIs0 ? w1->getCollisionObject() : w0->getCollisionObject();
      const auto* os = static_cast<const ColliderState*>(other->getUserPointer());
      if (!os || os->collider->IsTrigger() || os->bodyId != 0) return 0;
      // The normal points from the second object to the first.
      btVector3 push = cp.m_normalWorldOnB * (-d) * (selfIs0 ? 1.0f : -1.0f);
      push.setY(0);
      auto [it, added] = pushes.try_emplace(other, push);
      if (!added && push.length2() > it->second.length2()) it->second = push;
      return 0;
    }
  };
  for (BodyState* bp : withSolids) {
    BodyState& b = *bp;
    Rigidbody& rb = *b.rb;
    if (!rb.IsKinematic() || !rb.PushOutOfSolids() || !BodyLive(rb) || b.solids.empty()) continue;
    SceneNode& node = rb.Node();
    for (int iter = 0; iter < kPushOutIterations; ++iter) {
      btVector3 total(0, 0, 0);
      for (ColliderState* s : b.solids) {
        Deepest cb;
        s->Object().setWorldTransform(PoseOf(s->slot));
        cb.self = &s->Object();
        cb.m_collisionFilterGroup = kQueryGroup;
        cb.m_collisionFilterMask = kStaticGroup;
        contactWorld->contactTest(&s->Object(), cb);
        for (auto& [obj, push] : cb.pushes) total += push;
      }
      if (total.length2() < 1e-12f) break;
      node.SetPositionUnfiltered(node.Position() + FromBt(total));
      for (ColliderState* s : b.solids) {
        PlaceFromNode(s->slot, *s->collider);
        s->Object().setWorldTransform(PoseOf(s->slot));
        UpdateHot(*s);
      }
    }
  }
}

void PhysicsWorld::Impl::Simulate(float step) {
  dynWorld->stepSimulation(step, 0, step);
  for (BodyState* bp : simulated) {
    BodyState& b = *bp;
    Rigidbody& rb = *b.rb;
    rb.velocityWritten_ = false;
    const Vec3 force = rb.pendingForce_;
    rb.pendingForce_ = Vec3{};
    if (rb.IsKinematic() || !BodyLive(rb)) continue;
    SceneNode& node = rb.Node();
    if (b.inWorld) {
      const btTransform& t = b.body->getWorldTransform();
      // A body at rest where it last wrote itself leaves its node (and its listeners) alone.
      if (PoseWritten(b) || !SameTransform(t, b.writtenPose)) {
        node.SetPositionUnfiltered(FromBt(t.getOrigin()));
        node.SetRotation(FromBt(t.getRotation()));
      }
      rb.velocity_ = FromBt(b.body->getLinearVelocity());
      RecordWritten(b, t);
    } else {
      // A body without solid colliders meets nothing: integrate it here.
      if (b.written && PoseWritten(b)) rb.velocity_ = Vec3{};
      const Vec3 g{0, rb.UseGravity() ? kGravity : 0.0f, 0};
      rb.velocity_ = rb.velocity_ + (g + force * (1.0f / EffectiveMass(rb))) * step;
      node.SetPositionUnfiltered(node.Position() + rb.velocity_ * step);
      RecordWritten(b, btTransform::getIdentity());
    }
  }
}
