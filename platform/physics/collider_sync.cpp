// Collider sync: shapes, poses and flags read from the nodes into the collider states, their
// flat slots and the grids.

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world_internal.h"

void PhysicsWorld::Impl::DetachCollider(ColliderState& s) {
  if (s.inContactWorld) contactWorld->removeCollisionObject(&s.Object());
  s.inContactWorld = false;
  if (s.inDynamicsWorld) dynWorld->removeCollisionObject(s.staticObject.get());
  s.inDynamicsWorld = false;
}

bool PhysicsWorld::Impl::UpdateShape(ColliderState& s) {
  const Collider& c = *s.collider;
  const Vec3 sc = s.nodeScale;
  const Vec3 as{std::abs(sc.x), std::abs(sc.y), std::abs(sc.z)};
  btVector3 dims;
  switch (c.Kind()) {
    case ShapeKind::Box: {
      const Vec3 size = static_cast<const BoxCollider&>(c).Size();
      dims = btVector3(std::max(kMinExtent, std::abs(size.x) * as.x * 0.5f),
                       std::max(kMinExtent, std::abs(size.y) * as.y * 0.5f),
                       std::max(kMinExtent, std::abs(size.z) * as.z * 0.5f));
      break;
    }
    case ShapeKind::Sphere: {
      const float r = static_cast<const SphereCollider&>(c).Radius();
      dims = btVector3(std::max(kMinExtent, std::abs(r) * std::max({as.x, as.y, as.z})), 0, 0);
      break;
    }
    case ShapeKind::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const float r = std::max(kMinExtent, std::abs(cap.Radius()) * std::max(as.x, as.z));
      const float h = std::abs(cap.Height()) * as.y;
      dims = btVector3(r, std::max(0.0f, h - 2.0f * r), 0);
      break;
    }
  }
  Vec3& held = hot[s.slot].dims;
  if (s.shape && s.shapeKind == c.Kind() && FromBt(dims) == held) return false;
  s.shapeKind = c.Kind();
  held = FromBt(dims);
  s.shapeId = nextShapeId++;
  switch (c.Kind()) {
    case ShapeKind::Box: {
      auto box = std::make_unique<btBoxShape>(dims);
      box->setMargin(std::min<btScalar>(0.04f, 0.5f * dims[dims.minAxis()]));
      s.shape = std::move(box);
      break;
    }
    case ShapeKind::Sphere:
      s.shape = std::make_unique<btSphereShape>(dims.x());
      break;
    case ShapeKind::Capsule:
      s.shape = std::make_unique<btCapsuleShape>(dims.x(), dims.y());
      break;
  }
  return true;
}

void PhysicsWorld::Impl::PlaceFromNode(std::uint32_t slot, const Collider& c) {
  const SceneNode& n = c.Node();
  rotations[slot] = n.Rotation();
  hot[slot].origin = n.TransformPoint(c.Center());
}

void PhysicsWorld::Impl::Queue(ColliderState& s, unsigned why) {
  if (s.dirty == 0) {
    s.queueSlot = static_cast<std::uint32_t>(queue.size());
    queue.push_back(&s);
  }
  s.dirty |= why;
}

void PhysicsWorld::Impl::Touch(ColliderState& s) {
  if (s.touched) return;
  s.touched = true;
  s.touchedSlot = touched.size();
  touched.push_back(&s);
}

btCollisionObject& PhysicsWorld::Impl::Placed(std::uint32_t slot) {
  btCollisionObject& o = states[slot]->Object();
  o.setWorldTransform(PoseOf(slot));
  return o;
}

void PhysicsWorld::Impl::UpdateHot(const ColliderState& s) {
  ColliderHot& h = hot[s.slot];
  const Quat& rotation = rotations[s.slot];
  h.box = WorldBox(s.shapeKind, ToBt(h.dims), ToBt(h.origin),
                   [&] { return btMatrix3x3(ToBt(rotation)); });
  h.bodyId = s.bodyId;
  h.order = s.order;
  h.kind = s.shapeKind;
  h.live = true;  // called for live colliders only
  h.trigger = s.trigger;
}

void PhysicsWorld::Impl::RebuildLayout() {
  layoutDirty = false;
  movingSlots.clear();
  gridItems.clear();
  extents.clear();
  for (std::uint32_t slot = 0; slot < hot.size(); ++slot) {
    const ColliderHot& h = hot[slot];
    if (!h.live) continue;
    extents.push_back(std::max(h.box.hi[0] - h.box.lo[0], h.box.hi[2] - h.box.lo[2]));
    if (h.bodyId != 0)
      movingSlots.push_back(slot);
    else
      gridItems.push_back({h.box, slot});
  }
  if (!extents.empty()) {
    auto mid = extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2);
    std::nth_element(extents.begin(), mid, extents.end());
    cellSize = std::clamp(2.0f * *mid, 0.25f, 1000.0f);
  }
  staticGrid.Build(gridItems, cellSize);
}

void PhysicsWorld::Impl::SyncCollider(ColliderState& s) {
  Collider& c = *s.collider;
  ColliderCore& core = CoreOf(s);
  const bool wasLive = core.live, wasTrigger = s.trigger;
  const std::uint64_t oldBody = s.bodyId;
  core.enabled = c.Enabled();
  core.live = IsLive(&c);
  s.trigger = c.IsTrigger();
  Rigidbody* rb = core.live ? c.AttachedBody() : nullptr;
  core.hasScripts = false;
  core.firstScript = {nullptr, nullptr};
  s.moreScripts.clear();
  core.hasMoreScripts = false;
  if (core.live)
    for (const auto& comp : c.Node().Components()) {
      if (!comp->Class().isScript) continue;
      core.hasScripts = true;
      auto* script = static_cast<Script*>(comp.get());
      if (!script->MarkedForRemoval()) ListScript(s, script);
    }
  core.syncedVersion = engine.HierarchyVersion();
  s.bodyId = rb ? rb->ObjectId() : 0;
  core.hasBody = s.bodyId != 0;
  s.body = rb ? rb->state_ : nullptr;
  Touch(s);
  if (core.live) {
    SyncPose(s, true);
  } else {
    DetachCollider(s);
    hot[s.slot].live = false;
  }
  if (core.live != wasLive || s.trigger != wasTrigger || s.bodyId != oldBody) {
    solidsChanged = true;
    layoutDirty = true;
  }
}

void PhysicsWorld::Impl::SyncPose(ColliderState& s, bool readShape) {
  const bool hasBody = s.bodyId != 0;
  const SceneNode& node = *s.node;
  const Vec3 scale = node.LossyScale();
  readShape = readShape || !s.shape || !(scale == s.nodeScale);
  const Vec3 nodePos = node.Position();
  const Quat nodeRot = node.Rotation();
  s.nodeScale = scale;
  bool reshaped = false;
  if (readShape) {
    const Collider& c = *s.collider;
    reshaped = UpdateShape(s);
    s.center = c.Center();
    if (c.Kind() == ShapeKind::Box) s.boxSize = static_cast<const BoxCollider&>(c).Size();
    if (c.Kind() == ShapeKind::Sphere) s.radius = static_cast<const SphereCollider&>(c).Radius();
    if (c.Kind() == ShapeKind::Capsule) {
      s.radius = static_cast<const CapsuleCollider&>(c).Radius();
      s.height = static_cast<const CapsuleCollider&>(c).Height();
    }
  }
  const Vec3 centre = s.center == Vec3{} ? nodePos : node.TransformPoint(s.center);
  if (!Finite(centre) || !std::isfinite(nodeRot.x + nodeRot.y + nodeRot.z + nodeRot.w)) {
    if (!s.reportedBadPose)
      Log::Error("Collider on \"" + node.Name() + "\" has a non-finite pose: left out of physics");
    s.reportedBadPose = true;
    CoreOf(s).live = false;
    solidsChanged = true;
    layoutDirty = true;
    DetachCollider(s);
    hot[s.slot].live = false;
    return;
  }
  s.reportedBadPose = false;
  ColliderHot& held = hot[s.slot];
  Quat& heldRotation = rotations[s.slot];
  const bool moved = !(centre == held.origin && nodeRot == heldRotation);
  if (moved) {
    held.origin = centre;
    heldRotation = nodeRot;
  }
  // Bullet's copy of the pose is written before each use (Placed), except for the static
  // solids in its broadphase.
  const bool staticSolid = !hasBody && !s.trigger;
  if (moved && staticSolid) s.Object().setWorldTransform(PoseOf(s.slot));
  if (reshaped) {
    if (s.inContactWorld) contactWorld->removeCollisionObject(&s.Object());
    s.inContactWorld = false;
    s.Object().setCollisionShape(s.shape.get());
  }
  if (staticSolid && !s.inContactWorld) {
    s.Object().setWorldTransform(PoseOf(s.slot));
    contactWorld->addCollisionObject(&s.Object(), kStaticGroup, kStaticMask);
    s.inContactWorld = true;
  } else if (staticSolid && moved) {
    contactWorld->updateSingleAabb(&s.Object());
  } else if (!staticSolid && s.inContactWorld) {
    contactWorld->removeCollisionObject(&s.Object());
    s.inContactWorld = false;
  }
  if (!hasBody && (moved || reshaped)) layoutDirty = true;
  UpdateHot(s);

  if (staticSolid) {
    if (!s.staticObject) s.staticObject = std::make_unique<btCollisionObject>();
    if (s.inDynamicsWorld && (reshaped || moved)) {
      dynWorld->removeCollisionObject(s.staticObject.get());
      s.inDynamicsWorld = false;
    }
    if (!s.inDynamicsWorld) {
      s.staticObject->setCollisionShape(s.shape.get());
      s.staticObject->setWorldTransform(PoseOf(s.slot));
      dynWorld->addCollisionObject(s.staticObject.get(), btBroadphaseProxy::StaticFilter,
                                   btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter ^
                                       btBroadphaseProxy::KinematicFilter);
      s.inDynamicsWorld = true;
    }
  } else if (s.inDynamicsWorld) {
    dynWorld->removeCollisionObject(s.staticObject.get());
    s.inDynamicsWorld = false;
  }
}

void PhysicsWorld::Impl::SyncQueued() {
  // Syncing writes no pose, so the queue does not grow while it is worked through. The states
  // are asked for well ahead, then what they lead to (their flat slot and node): all of it is
  // spread over the heap.
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    if (i + kAhead < queue.size() && queue[i + kAhead]) Prefetch(queue[i + kAhead]);
    if (i + kAhead / 2 < queue.size() && queue[i + kAhead / 2]) {
      const ColliderState& next = *queue[i + kAhead / 2];
      Prefetch(&hot[next.slot]);
      Prefetch(next.node);
    }
    ColliderState* s = queue[i];
    if (!s) continue;
    const unsigned why = s->dirty;
    s->dirty = 0;
    if ((why & kStateDirty) || s->reportedBadPose)
      SyncCollider(*s);
    else if (hot[s->slot].live)  // the core's flag, copied at each sync
      SyncPose(*s, (why & kShapeDirty) != 0);
  }
  queue.clear();
}

void PhysicsWorld::Impl::SyncColliders() {
  if (fullSyncOwed || engine.HierarchyVersion() != syncedHierarchy) {
    fullSyncOwed = false;
    syncedHierarchy = engine.HierarchyVersion();
    for (ColliderState* s : queue)
      if (s) s->dirty = 0;
    queue.clear();
    for (std::size_t i = 0; i < colliders.size(); ++i) SyncCollider(*colliders[i]);
  } else {
    SyncQueued();
  }
  if (solidsChanged) RebuildSolids();
  if (layoutDirty) RebuildLayout();
}

void PhysicsWorld::Impl::RebuildSolids() {
  solidsChanged = false;
  for (auto& b : bodies) b->solids.clear();
  for (BodyEntry& e : bodyList) e.clean = false;
  for (ColliderState* cp : colliders)
    if (CoreOf(*cp).live && cp->body && !cp->trigger) cp->body->solids.push_back(cp);
  withSolids.clear();
  for (auto& b : bodies)
    if (!b->solids.empty()) withSolids.push_back(b.get());
}
