// Collider sync: flags, bodies, shapes and poses read from the colliders and their nodes into
// the collider slots, the static solids' objects, the bodies' solid lists and the broadphase.

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/log.h"
#include "platform/physics/physics_world_internal.h"

namespace {

// The world position of a shape's centre on its node.
Vec3 ShapeCentre(const SceneNode& node, Vec3 center) {
  return center == Vec3{} ? node.Position() : node.TransformPoint(center);
}

// A shape's scaled dims (as in SlotShape) from the collider's fields and its node's scale.
btVector3 ScaledDims(ShapeKind kind, Vec3 scale, const SlotParts& s) {
  const Vec3 as{std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)};
  switch (kind) {
    case ShapeKind::Box:
      return {std::max(kMinExtent, std::abs(s.boxSize.x) * as.x * 0.5f),
              std::max(kMinExtent, std::abs(s.boxSize.y) * as.y * 0.5f),
              std::max(kMinExtent, std::abs(s.boxSize.z) * as.z * 0.5f)};
    case ShapeKind::Sphere:
      return {std::max(kMinExtent, std::abs(s.radius) * std::max({as.x, as.y, as.z})), 0, 0};
    case ShapeKind::Capsule: {
      const float r = std::max(kMinExtent, std::abs(s.radius) * std::max(as.x, as.z));
      const float h = std::abs(s.height) * as.y;
      return {r, std::max(0.0f, h - 2.0f * r), 0};
    }
  }
  return {};
}

std::shared_ptr<btCollisionShape> MakeShape(ShapeKind kind, const btVector3& dims) {
  switch (kind) {
    case ShapeKind::Box: {
      auto box = std::make_shared<btBoxShape>(dims);
      box->setMargin(std::min<btScalar>(0.04f, 0.5f * dims[dims.minAxis()]));
      return box;
    }
    case ShapeKind::Sphere:
      return std::make_shared<btSphereShape>(dims.x());
    case ShapeKind::Capsule:
      return std::make_shared<btCapsuleShape>(dims.x(), dims.y());
  }
  return nullptr;
}

// Reads the collider's shape fields into its slot.
void ReadShapeFields(const Collider& c, SlotSource& src, SlotParts& s) {
  src.center = c.Center();
  switch (c.Kind()) {
    case ShapeKind::Box:
      s.boxSize = static_cast<const BoxCollider&>(c).Size();
      break;
    case ShapeKind::Sphere:
      s.radius = static_cast<const SphereCollider&>(c).Radius();
      break;
    case ShapeKind::Capsule:
      s.radius = static_cast<const CapsuleCollider&>(c).Radius();
      s.height = static_cast<const CapsuleCollider&>(c).Height();
      break;
  }
}

}  // namespace

void PhysicsWorld::Impl::SyncColliders() {
  if (engine.HierarchyVersion() != syncedHierarchy) {
    syncedHierarchy = engine.HierarchyVersion();
    for (std::uint32_t slot : colliders.queue) colliders.shape[slot].need = SyncNeed::None;
    colliders.queue.clear();
    for (std::uint32_t slot = 0; slot < colliders.Count(); ++slot)
      if (colliders.Taken(slot)) SyncCollider(slot);
  } else {
    SyncQueued();
  }
  if (solidsChanged) RebuildSolids();
  if (broadphase.stale) broadphase.Rebuild(colliders.shape);
}

void PhysicsWorld::Impl::SyncQueued() {
  // Syncing writes no pose, so the queue does not grow while it is worked through.
  for (std::uint32_t slot : colliders.queue) {
    SlotShape& s = colliders.shape[slot];
    const SyncNeed need = s.need;
    s.need = SyncNeed::None;
    if (need == SyncNeed::None) continue;  // synced or freed since it was queued
    if (need == SyncNeed::All || s.presence == Presence::BadPose) {
      SyncCollider(slot);
    } else if (s.In()) {
      SyncPose(slot, need == SyncNeed::Shape);
    }
  }
  colliders.queue.clear();
}

void PhysicsWorld::Impl::SyncCollider(std::uint32_t slot) {
  const Collider* c = colliders.collider[slot].Get();
  assert(c && "a collider frees its slot when it is destroyed");
  if (!c) return;
  SlotShape& s = colliders.shape[slot];
  const bool inBefore = s.In(), triggerBefore = s.trigger;
  const std::uint32_t bodyBefore = s.body;
  const bool live = IsLive(*c);
  const Rigidbody* rb = live ? c->AttachedBody() : nullptr;
  s.body = rb && rb->world_ ? rb->slot_ + 1 : 0;
  s.trigger = c->IsTrigger();
  if (live) {
    // A static solid's object stays only while it is one.
    if (s.body != 0 || s.trigger) ReleaseSolid(slot);
    SyncPose(slot, true);  // takes it in, or leaves it out for a non-finite pose
  } else {
    LeaveOut(slot);
  }
  if (s.In() != inBefore || s.trigger != triggerBefore || s.body != bodyBefore) {
    solidsChanged = true;
    broadphase.stale = true;
  }
}

void PhysicsWorld::Impl::SyncPose(std::uint32_t slot, bool readShape) {
  SlotShape& s = colliders.shape[slot];
  SlotSource& src = colliders.source[slot];
  const SceneNode* n = src.node.Get();
  assert(n && "a slot's node outlives its collider");
  if (!n) return;
  const SceneNode& node = *n;
  const Vec3 scale = node.LossyScale();
  // A slot takes part only once its shape was read.
  assert((readShape || colliders.parts[slot].shape) && "a slot in the contact phase has a shape");
  // What did not change is not written: a slot's state is written back to memory only when it
  // changed.
  if (!(scale == src.scale)) {
    src.scale = scale;
    readShape = true;
  }
  bool reshaped = false;
  if (readShape) {
    const Collider* c = colliders.collider[slot].Get();
    assert(c && "a collider frees its slot when it is destroyed");
    if (!c) return;
    ReadShapeFields(*c, src, colliders.parts[slot]);
    reshaped = UpdateShape(slot);
  }
  const Vec3 centre = ShapeCentre(node, src.center);
  const Quat rotation = node.Rotation();
  if (!Finite(centre) || !std::isfinite(rotation.x + rotation.y + rotation.z + rotation.w)) {
    if (s.presence != Presence::BadPose)
      Log::Error("Collider on \"" + node.Name() + "\" has a non-finite pose: left out of physics");
    s.presence = Presence::BadPose;
    solidsChanged = true;
    broadphase.stale = true;
    ReleaseSolid(slot);
    return;
  }
  const bool wasIn = s.In();
  s.presence = Presence::In;
  const bool turned = !(rotation == colliders.rotation[slot]);
  const bool moved = turned || !(centre == s.origin);
  if (moved) {
    s.origin = centre;
    if (turned) colliders.rotation[slot] = rotation;
  }
  // The box follows the pose and the dims, which change only with the shape (or while the slot
  // was left out for a bad pose).
  if (moved || reshaped || !wasIn) colliders.UpdateBox(slot);
  if (s.body == 0) {
    if (moved || reshaped) broadphase.stale = true;
    // A static solid's object follows its shape and pose.
    if (!s.trigger && (moved || reshaped || !colliders.parts[slot].solid)) PlaceSolid(slot);
  }
}

bool PhysicsWorld::Impl::UpdateShape(std::uint32_t slot) {
  SlotShape& s = colliders.shape[slot];
  SlotParts& parts = colliders.parts[slot];
  const btVector3 dims = ScaledDims(s.kind, colliders.source[slot].scale, parts);
  if (parts.shape && FromBt(dims) == s.dims) return false;
  // The static solid's object holds the old shape: it leaves the world before the shape goes.
  ReleaseSolid(slot);
  s.dims = FromBt(dims);
  parts.shape = MakeShape(s.kind, dims);
  return true;
}

void PhysicsWorld::Impl::PlaceSolid(std::uint32_t slot) {
  SlotParts& parts = colliders.parts[slot];
  ReleaseSolid(slot);
  parts.solid = std::make_unique<btCollisionObject>();
  parts.solid->setCollisionShape(parts.shape.get());
  parts.solid->setWorldTransform(colliders.Pose(slot));
  bullet.World().addCollisionObject(parts.solid.get(), kStaticGroup, kStaticOrKinematicMask);
}

void PhysicsWorld::Impl::ReleaseSolid(std::uint32_t slot) {
  SlotParts& parts = colliders.parts[slot];
  if (!parts.solid) return;
  bullet.World().removeCollisionObject(parts.solid.get());
  parts.solid.reset();
}

void PhysicsWorld::Impl::LeaveOut(std::uint32_t slot) {
  SlotShape& s = colliders.shape[slot];
  // A bad pose stays reported while the collider is away.
  if (s.presence == Presence::In) s.presence = Presence::Out;
  ReleaseSolid(slot);
}

void PhysicsWorld::Impl::RebuildSolids() {
  solidsChanged = false;
  for (BodySlot& b : bodies) b.state->solids.clear();
  std::fill(settled.begin(), settled.end(), 0);
  for (std::uint32_t slot = 0; slot < colliders.Count(); ++slot) {
    const SlotShape& s = colliders.shape[slot];
    if (s.In() && !s.trigger && s.body != 0) bodies[s.body - 1].state->solids.push_back(slot);
  }
  withSolids.clear();
  for (std::uint32_t b = 0; b < bodies.size(); ++b)
    if (!bodies[b].state->solids.empty()) withSolids.push_back(b);
}
