#include "platform/physics/physics_world.h"

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/physics/cell_grid.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/script.h"

namespace {

// Broadphase groups of the contact world, which holds only the static solid colliders (for the
// push-out); contact pairs and queries use the world's own grid.
constexpr int kStaticGroup = 1 << 6;  // static solid colliders
constexpr int kQueryGroup = 1 << 8;   // push-out shapes
constexpr int kStaticMask = kQueryGroup;
// Boxes for the grid are widened by Bullet's contact threshold, as its own broadphase does.
constexpr float kBoxPad = 0.02f;

constexpr float kMinExtent = 1e-4f;
constexpr float kGravity = -9.81f;
constexpr int kPushOutIterations = 4;

// Asks for the cache line at p ahead of use: the pairs lead to objects spread over the heap.
void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

btVector3 ToBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
Quat FromBt(const btQuaternion& q) {
  return Quat(q.x(), q.y(), q.z(), q.w()).Normalized();
}

bool SameTransform(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

bool NearTransform(const btTransform& a, const btTransform& b) {
  constexpr btScalar eps = 1e-5f;
  return (a.getOrigin() - b.getOrigin()).length2() < eps * eps &&
         std::abs(a.getRotation().dot(b.getRotation())) > 1.0f - eps;
}

// Exact overlap of two shapes: any contact point at zero or negative distance.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
  bool hit = false;
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    if (cp.getDistance() <= 0.0f) hit = true;
    return 0;
  }
};

}  // namespace

namespace physics_detail {

struct BodyState;

// One collider's side of the world, with its Bullet object for the exact tests. The fields read
// for every pair and every event come first, together on one cache line.
struct ColliderState final : btCollisionObject {
  // State at the latest sync.
  alignas(64) bool live = false;  // enabled, active in the hierarchy, not marked for removal
  bool trigger = false;
  // The node held a script at the latest sync; scripts attached during a dispatch hear the
  // node's contacts from the next step on.
  bool hasScripts = false;
  bool reBegin = false;  // size or centre written since the latest contact phase
  ShapeKind shapeKind = ShapeKind::Box;
  std::uint32_t order = 0;   // creation sequence
  int pairCount = 0;
  std::uint64_t bodyId = 0;  // nearest body (0: none)
  // Nearest body at the latest contact phase.
  std::uint64_t contactBodyId = 0;
  Collider* collider = nullptr;
  btVector3 dims{0, 0, 0};  // scaled: half extents, radius, or radius and cylinder height
  btTransform pose = btTransform::getIdentity();

  std::size_t index = 0;      // position in Impl::colliders
  std::uint32_t slot = 0;     // index into Impl::hot and Impl::states, stable for its life
  BodyState* body = nullptr;  // valid during one step only
  std::unique_ptr<btCollisionShape> shape;
  std::uint64_t shapeId = 0;  // unique per built shape
  bool inContactWorld = false;
  // Static solid copy in the dynamics world.
  std::unique_ptr<btCollisionObject> staticObject;
  bool inDynamicsWorld = false;
  // What a stand-in needs, read at the latest sync (the derived parts are gone by ~Collider).
  Vec3 nodePos, nodeScale;
  Quat nodeRot;
  Vec3 boxSize;
  float radius = 0, height = 0;
  bool reportedBadPose = false;
  // Waiting in Impl::queue for the next sync (kPoseDirty, kStateDirty bits; 0: not queued).
  unsigned dirty = 0;
  std::size_t queueSlot = 0;
  // In Impl::touched: its contact-phase state is refreshed after the next contact phase.
  bool touched = false;
  std::size_t touchedSlot = 0;
  PhysicsWorld::Impl* world = nullptr;

  btCollisionObject& Object() { return *this; }
};

struct BodyState {
  Rigidbody* rb = nullptr;
  std::uint64_t id = 0;
  std::size_t index = 0;  // slot in Impl::bodies
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  bool inWorld = false;
  bool kinematicInWorld = false;
  std::vector<ColliderState*> solids;                           // rebuilt at each sync
  std::vector<std::pair<std::uint64_t, btTransform>> children;  // shape ids
  // The simulation wrote the node's pose back; its pose version and the pose right after.
  bool written = false;
  std::uint64_t writtenVersion = 0;
  btTransform writtenPose = btTransform::getIdentity();
};

}  // namespace physics_detail

using physics_detail::Aabb;
using physics_detail::BodyState;
using physics_detail::CellGrid;
using physics_detail::ColliderState;
using physics_detail::GridItem;

namespace {

// What the contact phase and the queries read of a collider, in a flat array by slot; a copy of
// its state at the latest sync.
struct ColliderHot {
  btTransform pose = btTransform::getIdentity();
  btVector3 dims{0, 0, 0};
  Aabb box;                  // world box, widened by kBoxPad
  std::uint64_t bodyId = 0;  // nearest body (0: none)
  std::uint32_t order = 0;
  ShapeKind kind = ShapeKind::Box;
  bool live = false;
  bool trigger = false;
};

// World box of a shape (dims as in ColliderState) at a pose, widened by kBoxPad.
Aabb WorldBox(ShapeKind kind, const btVector3& dims, const btTransform& pose) {
  const btMatrix3x3& r = pose.getBasis();
  btVector3 ext;
  switch (kind) {
    case ShapeKind::Box:
      ext = r.absolute() * dims;
      break;
    case ShapeKind::Sphere:
      ext = btVector3(dims.x(), dims.x(), dims.x());
      break;
    case ShapeKind::Capsule: {
      const btScalar half = dims.y() * 0.5f;
      const btVector3 axis = r.getColumn(1).absolute() * half;
      ext = axis + btVector3(dims.x(), dims.x(), dims.x());
      break;
    }
  }
  ext += btVector3(kBoxPad, kBoxPad, kBoxPad);
  const btVector3& c = pose.getOrigin();
  Aabb box;
  for (int a = 0; a < 3; ++a) {
    box.lo[a] = c[a] - ext[a];
    box.hi[a] = c[a] + ext[a];
  }
  return box;
}

}  // namespace

namespace {

// Why a collider waits for the next sync.
constexpr unsigned kPoseDirty = 1;   // its node's world pose, its size or centre changed
constexpr unsigned kStateDirty = 2;  // its enabled or trigger flag changed, or it is new

enum class EventKind { Begin, Continue, End };

struct ContactEvent {
  EventKind kind;
  Ref<Collider> a, b;
  bool toA, toB;      // which sides hear it
  bool needA, needB;  // which sides must still be live at the call
};

// One overlapping pair, kept in a flat array in the order the pairs began.
struct PairRecord {
  ColliderState* a;
  ColliderState* b;
  std::uint64_t key;
  std::uint64_t seq;       // begin order
  std::uint64_t seenStep;  // latest contact phase that found it overlapping
  bool dropped;            // ended outside a contact phase; gone at the next one
};

// Pair key -> position in the pair array: open addressing with linear probing, rebuilt after
// each contact phase. Key 0 never occurs (creation sequences start at 1) and marks a free slot.
class PairIndex {
 public:
  static constexpr std::size_t kNone = ~std::size_t{0};

  void Rebuild(const std::vector<PairRecord>& pairs) {
    std::size_t capacity = 64;
    while (capacity < pairs.size() * 2) capacity <<= 1;
    if (slots_.size() < capacity || slots_.size() > capacity * 8)
      slots_.assign(capacity, Slot{});
    else
      std::fill(slots_.begin(), slots_.end(), Slot{});
    mask_ = slots_.size() - 1;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      std::size_t at = Hash(pairs[i].key) & mask_;
      while (slots_[at].key != 0) at = (at + 1) & mask_;
      slots_[at] = {pairs[i].key, i};
    }
  }

  // Asks for the slot where a search for `key` starts.
  void PrefetchFor(std::uint64_t key) const {
    if (!slots_.empty()) Prefetch(&slots_[Hash(key) & mask_]);
  }

  std::size_t Find(std::uint64_t key) const {
    if (slots_.empty()) return kNone;
    for (std::size_t at = Hash(key) & mask_;; at = (at + 1) & mask_) {
      if (slots_[at].key == key) return slots_[at].index;
      if (slots_[at].key == 0) return kNone;
    }
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::size_t index = 0;
  };
  static std::size_t Hash(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<std::size_t>(k);
  }
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

bool IsLive(const Collider* c) {
  return c && c->Enabled() && c->Node().ActiveInHierarchy() && !c->MarkedForRemoval();
}

}  // namespace

struct PhysicsWorld::Impl {
  explicit Impl(Engine& e) : engine(e) {
    contactDispatcher = std::make_unique<btCollisionDispatcher>(&contactConfig);
    contactBroadphase = std::make_unique<btDbvtBroadphase>();
    // Fatter leaves along the motion: moving colliders update the tree every few steps, not
    // every step; the exact test sorts out the extra candidates.
    contactBroadphase->setVelocityPrediction(1.0f);
    contactWorld = std::make_unique<btCollisionWorld>(contactDispatcher.get(),
                                                      contactBroadphase.get(), &contactConfig);
    dynDispatcher = std::make_unique<btCollisionDispatcher>(&dynConfig);
    dynBroadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynWorld = std::make_unique<btDiscreteDynamicsWorld>(dynDispatcher.get(), dynBroadphase.get(),
                                                         solver.get(), &dynConfig);
    dynWorld->setGravity(btVector3(0, kGravity, 0));
  }

  ~Impl() {
    for (auto& c : colliders) DetachCollider(*c);
    for (auto& b : bodies) DetachBody(*b);
  }

  Engine& engine;
  btDefaultCollisionConfiguration contactConfig;
  std::unique_ptr<btCollisionDispatcher> contactDispatcher;
  std::unique_ptr<btDbvtBroadphase> contactBroadphase;
  std::unique_ptr<btCollisionWorld> contactWorld;
  btDefaultCollisionConfiguration dynConfig;
  std::unique_ptr<btCollisionDispatcher> dynDispatcher;
  std::unique_ptr<btDbvtBroadphase> dynBroadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynWorld;

  std::vector<std::unique_ptr<ColliderState>> colliders;  // unordered; `order` sorts
  std::vector<std::unique_ptr<BodyState>> bodies;
  // Colliders to read at the next sync (null: removed since queued).
  std::vector<ColliderState*> queue;
  // Colliders whose contact-phase state (body at the latest contact phase, re-begin) changes
  // after the next contact phase (null: removed since).
  std::vector<ColliderState*> touched;
  // The hierarchy version at the latest full sync; a full sync is also owed after a body came
  // or went.
  std::uint64_t syncedHierarchy = 0;
  bool fullSyncOwed = true;
  bool solidsChanged = true;  // the bodies' solid lists need a rebuild
  std::uint32_t nextOrder = 1;
  std::uint64_t nextShapeId = 1;
  std::uint64_t nextSeq = 1;
  std::uint64_t stepIndex = 0;
  std::vector<PairRecord> pairs;  // in begin order
  PairIndex pairIndex;            // of `pairs`
  // Buffers of the contact phase, reused from step to step.
  std::vector<PairRecord> nextPairs, freshPairs, reBegun;
  std::vector<ContactEvent> events;
  std::vector<Ref<Script>> dispatchScripts;
  // Ends owed to the remaining side of pairs whose other collider was destroyed; the destroyed
  // side is stood in for by a detached copy (same name, tag, layer, pose and shape).
  std::vector<ContactEvent> orphanEnds;
  std::unique_ptr<SceneBuilder> standIns;
  bool makingStandIn = false;

  // Flat collider data by slot (see ColliderHot); free slots are not live.
  std::vector<ColliderHot> hot;
  std::vector<ColliderState*> states;  // by slot; null when free
  std::vector<std::uint32_t> freeSlots;
  // The live colliders under a body, and the grid of the live static ones: rebuilt after a
  // collider came or went, changed its liveness, body or trigger flag, or a static one moved or
  // changed its shape.
  bool layoutDirty = true;
  std::vector<std::uint32_t> movingSlots;
  CellGrid staticGrid;
  CellGrid movingGrid;  // rebuilt at each contact phase
  float cellSize = 1.0f;
  std::vector<GridItem> gridItems;
  std::vector<float> extents;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> candidates;  // (order, slot)
  // Overlapping pairs of the contact phase, by pair key and slots (lower creation first).
  struct Found {
    std::uint64_t key;
    std::uint32_t a, b;
  };
  std::vector<Found> found;

  // ---- Colliders ----

  void DetachCollider(ColliderState& s) {
    if (s.inContactWorld) contactWorld->removeCollisionObject(&s.Object());
    s.inContactWorld = false;
    if (s.inDynamicsWorld) dynWorld->removeCollisionObject(s.staticObject.get());
    s.inDynamicsWorld = false;
  }

  // Rebuilds the Bullet shape when the scaled dimensions changed; true when it did.
  bool UpdateShape(ColliderState& s) {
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
    if (s.shape && s.shapeKind == c.Kind() && dims == s.dims) return false;
    s.shapeKind = c.Kind();
    s.dims = dims;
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

  btTransform ColliderPose(const Collider& c) const {
    const SceneNode& n = c.Node();
    return btTransform(ToBt(n.Rotation()), ToBt(n.TransformPoint(c.Center())));
  }

  void Queue(ColliderState& s, unsigned why) {
    if (s.dirty == 0) {
      s.queueSlot = queue.size();
      queue.push_back(&s);
    }
    s.dirty |= why;
  }

  void Touch(ColliderState& s) {
    if (s.touched) return;
    s.touched = true;
    s.touchedSlot = touched.size();
    touched.push_back(&s);
  }

  // The collider's Bullet object at its latest synced pose.
  btCollisionObject& Placed(std::uint32_t slot) {
    btCollisionObject& o = states[slot]->Object();
    o.setWorldTransform(hot[slot].pose);
    return o;
  }

  // Copies a live collider's synced state into its flat slot.
  void UpdateHot(const ColliderState& s) {
    ColliderHot& h = hot[s.slot];
    h.pose = s.pose;
    h.dims = s.dims;
    h.box = WorldBox(s.shapeKind, s.dims, s.pose);
    h.bodyId = s.bodyId;
    h.order = s.order;
    h.kind = s.shapeKind;
    h.live = s.live;
    h.trigger = s.trigger;
  }

  // The moving list and the static grid, in cells twice the median collider width.
  void RebuildLayout() {
    layoutDirty = false;
    movingSlots.clear();
    gridItems.clear();
    extents.clear();
    for (std::uint32_t slot = 0; slot < hot.size(); ++slot) {
      const ColliderHot& h = hot[slot];
      if (!h.live) continue;
      extents.push_back(std::max(h.box.hi[0] - h.box.lo[0], h.box.hi[2] - h.box.lo[2]));
      if (h.bodyId != 0) movingSlots.push_back(slot);
      else gridItems.push_back({h.box, slot});
    }
    if (!extents.empty()) {
      auto mid = extents.begin() + static_cast<std::ptrdiff_t>(extents.size() / 2);
      std::nth_element(extents.begin(), mid, extents.end());
      cellSize = std::clamp(2.0f * *mid, 0.25f, 1000.0f);
    }
    staticGrid.Build(gridItems, cellSize);
  }

  // Brings one collider's objects in line with its node and components.
  void SyncCollider(ColliderState& s) {
    Collider& c = *s.collider;
    const bool wasLive = s.live, wasTrigger = s.trigger;
    const std::uint64_t oldBody = s.bodyId;
    s.live = IsLive(&c);
    s.trigger = c.IsTrigger();
    Rigidbody* rb = s.live ? c.AttachedBody() : nullptr;
    s.hasScripts = false;
    if (s.live)
      for (const auto& comp : c.Node().Components())
        if (comp->Class().isScript) s.hasScripts = true;
    s.bodyId = rb ? rb->ObjectId() : 0;
    s.body = rb ? rb->state_ : nullptr;
    Touch(s);
    if (s.live) {
      SyncPose(s);
    } else {
      DetachCollider(s);
      hot[s.slot].live = false;
    }
    if (s.live != wasLive || s.trigger != wasTrigger || s.bodyId != oldBody) {
      solidsChanged = true;
      layoutDirty = true;
    }
  }

  // Brings a live collider's shape and objects in line with its node's pose and scale.
  void SyncPose(ColliderState& s) {
    const Collider& c = *s.collider;
    const bool hasBody = s.bodyId != 0;
    const SceneNode& node = c.Node();
    s.nodePos = node.Position();
    s.nodeRot = node.Rotation();
    s.nodeScale = node.LossyScale();
    const bool reshaped = UpdateShape(s);
    if (c.Kind() == ShapeKind::Box) s.boxSize = static_cast<const BoxCollider&>(c).Size();
    if (c.Kind() == ShapeKind::Sphere) s.radius = static_cast<const SphereCollider&>(c).Radius();
    if (c.Kind() == ShapeKind::Capsule) {
      s.radius = static_cast<const CapsuleCollider&>(c).Radius();
      s.height = static_cast<const CapsuleCollider&>(c).Height();
    }
    const Vec3 centre = c.Center() == Vec3{} ? s.nodePos : node.TransformPoint(c.Center());
    if (!Finite(centre) || !std::isfinite(s.nodeRot.x + s.nodeRot.y + s.nodeRot.z + s.nodeRot.w)) {
      if (!s.reportedBadPose)
        Log::Error("Collider on \"" + node.Name() +
                   "\" has a non-finite pose: left out of physics");
      s.reportedBadPose = true;
      s.live = false;
      solidsChanged = true;
      layoutDirty = true;
      DetachCollider(s);
      hot[s.slot].live = false;
      return;
    }
    s.reportedBadPose = false;
    const btTransform pose(ToBt(s.nodeRot), ToBt(centre));
    const bool moved = !SameTransform(pose, s.pose);
    // Bullet's copy of the pose is written before each use (Placed), except for the static
    // solids in its broadphase.
    const bool staticSolid = !hasBody && !c.IsTrigger();
    if (moved) {
      s.pose = pose;
      if (staticSolid) s.Object().setWorldTransform(pose);
    }
    if (reshaped) {
      if (s.inContactWorld) contactWorld->removeCollisionObject(&s.Object());
      s.inContactWorld = false;
      s.Object().setCollisionShape(s.shape.get());
    }
    if (staticSolid && !s.inContactWorld) {
      s.Object().setWorldTransform(s.pose);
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
        s.staticObject->setWorldTransform(pose);
        dynWorld->addCollisionObject(s.staticObject.get(), btBroadphaseProxy::StaticFilter,
                                     btBroadphaseProxy::AllFilter ^
                                         btBroadphaseProxy::StaticFilter ^
                                         btBroadphaseProxy::KinematicFilter);
        s.inDynamicsWorld = true;
      }
    } else if (s.inDynamicsWorld) {
      dynWorld->removeCollisionObject(s.staticObject.get());
      s.inDynamicsWorld = false;
    }
  }

  // Reads the queued colliders: their pose, or everything for those whose flags changed.
  void SyncQueued() {
    // Syncing writes no pose, so the queue does not grow while it is worked through.
    for (ColliderState* s : queue) {
      if (!s) continue;
      const unsigned why = s->dirty;
      s->dirty = 0;
      if ((why & kStateDirty) || s->reportedBadPose)
        SyncCollider(*s);
      else if (s->live)
        SyncPose(*s);
    }
    queue.clear();
  }

  // Every collider after a change of the hierarchy (activity, removal, bodies, scripts, parents
  // may all have changed), else the queued ones.
  void SyncColliders() {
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

  void RebuildSolids() {
    solidsChanged = false;
    for (auto& b : bodies) b->solids.clear();
    for (auto& cp : colliders)
      if (cp->live && cp->body && !cp->trigger) cp->body->solids.push_back(cp.get());
  }

  // ---- Bodies ----

  void DetachBody(BodyState& b) {
    if (b.inWorld) dynWorld->removeRigidBody(b.body.get());
    b.inWorld = false;
  }

  // Scene files write the field directly: a mass that is not positive counts as 1.
  static float EffectiveMass(const Rigidbody& rb) { return rb.Mass() > 0.0f ? rb.Mass() : 1.0f; }

  static bool BodyLive(const Rigidbody& rb) {
    return rb.Node().ActiveInHierarchy() && !rb.MarkedForRemoval();
  }

  btTransform NodePose(const SceneNode& n) const {
    return btTransform(ToBt(n.Rotation()), ToBt(n.Position()));
  }

  // True when the node's world pose was written (by anyone, to any value, through an ancestor
  // or a reparent too) since the simulation last wrote it back.
  static bool PoseWritten(const BodyState& b) {
    return !b.written || b.rb->Node().PoseVersion() != b.writtenVersion;
  }

  static void RecordWritten(BodyState& b, const btTransform& pose) {
    b.written = true;
    b.writtenVersion = b.rb->Node().PoseVersion();
    b.writtenPose = pose;
  }

  // Rebuilds the body's compound shape and Bullet body when its solids or mode changed.
  void SyncBodyShape(BodyState& b, const btTransform& pose) {
    Rigidbody& rb = *b.rb;
    std::vector<std::pair<std::uint64_t, btTransform>> children;
    const btTransform inv = pose.inverse();
    for (ColliderState* s : b.solids) children.emplace_back(s->shapeId, inv * s->pose);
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
      b.body->setCollisionFlags(b.body->getCollisionFlags() |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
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

  void SyncBodies() {
    for (auto& bp : bodies) {
      BodyState& b = *bp;
      Rigidbody& rb = *b.rb;
      if (b.solids.empty() || !BodyLive(rb)) {
        DetachBody(b);
        b.children.clear();
        if (rb.IsKinematic() || !BodyLive(rb)) rb.velocity_ = Vec3{};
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

  // Kinematic bodies that ask for it: their solid colliders leave static solids horizontally.
  void PushOutOfSolids() {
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
    for (auto& bp : bodies) {
      BodyState& b = *bp;
      Rigidbody& rb = *b.rb;
      if (!rb.IsKinematic() || !rb.PushOutOfSolids() || !BodyLive(rb) || b.solids.empty()) continue;
      SceneNode& node = rb.Node();
      for (int iter = 0; iter < kPushOutIterations; ++iter) {
        btVector3 total(0, 0, 0);
        for (ColliderState* s : b.solids) {
          Deepest cb;
          s->Object().setWorldTransform(s->pose);
          cb.self = &s->Object();
          cb.m_collisionFilterGroup = kQueryGroup;
          cb.m_collisionFilterMask = kStaticGroup;
          contactWorld->contactTest(&s->Object(), cb);
          for (auto& [obj, push] : cb.pushes) total += push;
        }
        if (total.length2() < 1e-12f) break;
        node.SetPositionUnfiltered(node.Position() + FromBt(total));
        for (ColliderState* s : b.solids) {
          s->pose = ColliderPose(*s->collider);
          s->Object().setWorldTransform(s->pose);
          UpdateHot(*s);
        }
      }
    }
  }

  void Simulate(float step) {
    dynWorld->stepSimulation(step, 0, step);
    for (auto& bp : bodies) {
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

  // Colliders under dynamic bodies moved with the simulation: their nodes' writes queued them.
  void ResyncMoved() { SyncQueued(); }

  // ---- Contacts ----

  static bool Qualifies(const ColliderHot& a, const ColliderHot& b) {
    return (a.trigger || b.trigger) && (a.bodyId || b.bodyId) && a.bodyId != b.bodyId;
  }

  // Exact overlap of two colliders: closed forms for spheres, Bullet's pair test otherwise.
  bool Overlaps(std::uint32_t sa, std::uint32_t sb) {
    const ColliderHot& a = hot[sa];
    const ColliderHot& b = hot[sb];
    if (a.kind != ShapeKind::Sphere && b.kind == ShapeKind::Sphere) return Overlaps(sb, sa);
    if (a.kind == ShapeKind::Sphere) {
      const btVector3& c = a.pose.getOrigin();
      const btScalar r = a.dims.x();
      switch (b.kind) {
        case ShapeKind::Sphere: {
          const btScalar reach = r + b.dims.x();
          return (c - b.pose.getOrigin()).length2() <= reach * reach;
        }
        case ShapeKind::Box: {
          const btVector3 local = b.pose.invXform(c);
          const btVector3& h = b.dims;
          const btVector3 nearest(btClamped(local.x(), -h.x(), h.x()),
                                  btClamped(local.y(), -h.y(), h.y()),
                                  btClamped(local.z(), -h.z(), h.z()));
          return (local - nearest).length2() <= r * r;
        }
        case ShapeKind::Capsule: {
          const btVector3 local = b.pose.invXform(c);
          const btScalar half = b.dims.y() * 0.5f;
          const btVector3 nearest(0, btClamped(local.y(), -half, half), 0);
          const btScalar reach = r + b.dims.x();
          return (local - nearest).length2() <= reach * reach;
        }
      }
    }
    OverlapCallback cb;
    contactWorld->contactPairTest(&Placed(sa), &Placed(sb), cb);
    return cb.hit;
  }

  // A grid candidate of the contact phase: a new or continuing pair when it qualifies and
  // overlaps.
  void Consider(std::uint32_t sa, std::uint32_t sb) {
    const ColliderHot* a = &hot[sa];
    const ColliderHot* b = &hot[sb];
    if (!a->live || !b->live || !Qualifies(*a, *b)) return;
    if (a->order > b->order) {
      std::swap(a, b);
      std::swap(sa, sb);
    }
    if (!Overlaps(sa, sb)) return;
    found.push_back({(static_cast<std::uint64_t>(a->order) << 32) | b->order, sa, sb});
  }

  // The overlapping pairs found: continuing ones are marked seen, new ones wait in freshPairs.
  // The index is searched a few pairs ahead of use, as its slots are spread out.
  void MatchFound() {
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (i + kAhead < found.size()) pairIndex.PrefetchFor(found[i + kAhead].key);
      const Found& f = found[i];
      const std::size_t at = pairIndex.Find(f.key);
      if (at != PairIndex::kNone && !pairs[at].dropped) {
        pairs[at].seenStep = stepIndex;
        continue;
      }
      ColliderState* pa = states[f.a];
      ColliderState* pb = states[f.b];
      freshPairs.push_back({pa, pb, f.key, 0, stepIndex, false});
      ++pa->pairCount;
      ++pb->pairCount;
    }
  }

  // Candidate pairs need a collider under a body: each moving collider against the static grid
  // and against the moving ones, which are entered into a grid of their own at every step.
  void FindPairs() {
    if (layoutDirty) RebuildLayout();
    freshPairs.clear();
    found.clear();
    gridItems.clear();
    for (std::uint32_t q : movingSlots)
      if (hot[q].live) gridItems.push_back({hot[q].box, q});
    movingGrid.Build(gridItems, cellSize);
    // In the moving grid's order, so that neighbouring queries meet neighbouring cells.
    movingGrid.ForEachItem([&](const Aabb& box, std::uint32_t q) {
      staticGrid.Query(box, [&](std::uint32_t e) { Consider(q, e); });
    });
    movingGrid.ForEachOverlap([&](std::uint32_t a, std::uint32_t b) { Consider(a, b); });
    MatchFound();
  }

  // A side that went away (disabled, inactive, removed, or lost the body it relied on) hears
  // nothing of its pairs' ends.
  static bool WentAway(const ColliderState& s) {
    return !s.live || (s.contactBodyId != 0 && s.bodyId == 0);
  }

  void Contacts() {
    ++stepIndex;
    FindPairs();

    // Ends owed for destroyed colliders come first: their pairs began before any of this step.
    // Then the pairs in the order they began: ends and continues of the older ones, begins (then
    // continues) of the new ones by key, then of those begun again by a shape write.
    events.clear();
    events.swap(orphanEnds);
    nextPairs.clear();
    reBegun.clear();
    constexpr std::size_t kAhead = 6;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      if (i + kAhead < pairs.size()) {
        Prefetch(&pairs[i + kAhead].a->live);
        Prefetch(&pairs[i + kAhead].b->live);
      }
      if (i + kAhead / 2 < pairs.size()) {
        Prefetch(pairs[i + kAhead / 2].a->collider);
        Prefetch(pairs[i + kAhead / 2].b->collider);
      }
      const PairRecord& p = pairs[i];
      if (p.dropped) continue;
      const Ref<Collider> ra(p.a->collider), rb(p.b->collider);
      if (p.seenStep != stepIndex) {
        const bool stayA = !WentAway(*p.a), stayB = !WentAway(*p.b);
        const bool toA = stayA && p.a->hasScripts, toB = stayB && p.b->hasScripts;
        if (toA || toB) events.push_back({EventKind::End, ra, rb, toA, toB, stayA, stayB});
        --p.a->pairCount;
        --p.b->pairCount;
        continue;
      }
      if (p.a->reBegin || p.b->reBegin) {
        reBegun.push_back(p);
        continue;
      }
      if (p.a->hasScripts || p.b->hasScripts)
        events.push_back(
            {EventKind::Continue, ra, rb, p.a->hasScripts, p.b->hasScripts, true, true});
      nextPairs.push_back(p);
    }
    std::sort(freshPairs.begin(), freshPairs.end(),
              [](const PairRecord& x, const PairRecord& y) { return x.key < y.key; });
    for (std::vector<PairRecord>* begun : {&freshPairs, &reBegun})
      for (PairRecord p : *begun) {
        p.seq = nextSeq++;
        if (p.a->hasScripts || p.b->hasScripts) {
          const Ref<Collider> ra(p.a->collider), rb(p.b->collider);
          const ContactEvent begin{EventKind::Begin, ra, rb, p.a->hasScripts, p.b->hasScripts,
                                   true, true};
          events.push_back(begin);
          ContactEvent then = begin;
          then.kind = EventKind::Continue;
          events.push_back(then);
        }
        nextPairs.push_back(p);
      }
    pairs.swap(nextPairs);
    pairIndex.Rebuild(pairs);

    for (ColliderState* cp : touched) {
      if (!cp) continue;
      cp->contactBodyId = cp->live ? cp->bodyId : 0;
      cp->reBegin = false;
      cp->touched = false;
    }
    touched.clear();

    std::unique_ptr<SceneBuilder> standInsNow = std::move(standIns);
    Dispatch(events);
  }

  // Calls the hooks of a snapshot of events, checking liveness before each call.
  void Dispatch(const std::vector<ContactEvent>& snapshot) {
    std::vector<Ref<Script>>& scripts = dispatchScripts;
    for (const ContactEvent& ev : snapshot) {
      for (int side = 0; side < 2; ++side) {
        if (!(side == 0 ? ev.toA : ev.toB)) continue;
        const Ref<Collider>& self = side == 0 ? ev.a : ev.b;
        const Ref<Collider>& other = side == 0 ? ev.b : ev.a;
        const bool needOther = side == 0 ? ev.needB : ev.needA;
        Collider* s = self.Get();
        if (!IsLive(s)) continue;
        scripts.clear();
        for (const auto& comp : s->Node().Components())
          if (comp->Class().isScript) scripts.emplace_back(static_cast<Script*>(comp.get()));
        for (auto& ref : scripts) {
          Script* script = ref.Get();
          Collider* me = self.Get();
          Collider* o = other.Get();
          if (!script || !script->Enabled() || script->MarkedForRemoval()) continue;
          if (!IsLive(me) || !o || (needOther && !IsLive(o))) break;
          switch (ev.kind) {
            case EventKind::Begin:
              script->OnContactBegin(*o);
              break;
            case EventKind::Continue:
              script->OnContactContinue(*o);
              break;
            case EventKind::End:
              script->OnContactEnd(*o);
              break;
          }
        }
      }
    }
    scripts.clear();
  }

  // A detached copy of a collider about to be destroyed, to be named in its pairs' ends.
  // The node may be half destroyed already: its pose comes from the latest sync.
  Collider* MakeStandIn(const ColliderState& s) {
    if (!standIns) standIns = std::make_unique<SceneBuilder>(engine);
    const Collider& c = *s.collider;
    const SceneNode& from = c.Node();
    SceneNode& n = standIns->AddNode(from.Name());
    n.SetTag(from.Tag());
    n.SetLayer(from.Layer());
    n.SetPosition(s.nodePos);
    n.SetRotation(s.nodeRot);
    n.SetLocalScale(s.nodeScale);
    makingStandIn = true;
    Collider* copy = nullptr;
    switch (s.shapeKind) {
      case ShapeKind::Box: {
        auto& box = n.AddComponent<BoxCollider>();
        box.SetSize(s.boxSize);
        copy = &box;
        break;
      }
      case ShapeKind::Sphere: {
        auto& sphere = n.AddComponent<SphereCollider>();
        sphere.SetRadius(s.radius);
        copy = &sphere;
        break;
      }
      case ShapeKind::Capsule: {
        auto& cap = n.AddComponent<CapsuleCollider>();
        cap.SetRadius(s.radius);
        cap.SetHeight(s.height);
        copy = &cap;
        break;
      }
    }
    makingStandIn = false;
    copy->SetCenter(c.Center());
    copy->SetTrigger(c.IsTrigger());
    return copy;
  }

  void DropPairsOf(ColliderState& s, bool owesEnds) {
    if (s.pairCount == 0) return;
    Collider* standIn = nullptr;
    for (PairRecord& p : pairs) {
      if (s.pairCount == 0) break;
      if (p.dropped || (p.a != &s && p.b != &s)) continue;
      ColliderState& other = p.a == &s ? *p.b : *p.a;
      if (owesEnds && other.hasScripts) {
        if (!standIn) standIn = MakeStandIn(s);
        ContactEvent ev{EventKind::End,
                        Ref<Collider>(other.collider),
                        Ref<Collider>(standIn),
                        true,
                        false,
                        true,
                        false};
        orphanEnds.push_back(ev);
      }
      --p.a->pairCount;
      --p.b->pairCount;
      p.dropped = true;
    }
  }
};

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

PhysicsWorld::~PhysicsWorld() {
  // Components that outlive the world (never: the engine destroys nodes first) forget it.
  for (auto& c : impl_->colliders) c->collider->state_ = nullptr;
  for (auto& b : impl_->bodies) b->rb->state_ = nullptr;
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
  if (auto* w = engine.Module<PhysicsWorld>()) return *w;
  return engine.AddModule(std::make_unique<PhysicsWorld>(engine));
}

void PhysicsWorld::AddCollider(Collider& collider) {
  if (impl_->makingStandIn || collider.state_) return;
  auto s = std::make_unique<ColliderState>();
  s->collider = &collider;
  s->world = impl_.get();
  s->order = impl_->nextOrder++;
  s->index = impl_->colliders.size();
  s->Object().setUserPointer(s.get());
  s->Object().setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
  Impl& w = *impl_;
  if (w.freeSlots.empty()) {
    s->slot = static_cast<std::uint32_t>(w.hot.size());
    w.hot.emplace_back();
    w.states.push_back(s.get());
  } else {
    s->slot = w.freeSlots.back();
    w.freeSlots.pop_back();
    w.hot[s->slot] = ColliderHot{};
    w.states[s->slot] = s.get();
  }
  collider.state_ = s.get();
  impl_->Queue(*s, kStateDirty);
  impl_->colliders.push_back(std::move(s));
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  ColliderState* s = collider.state_;
  if (!s) return;
  impl_->DropPairsOf(*s, true);
  impl_->DetachCollider(*s);
  if (s->dirty) impl_->queue[s->queueSlot] = nullptr;
  if (s->touched) impl_->touched[s->touchedSlot] = nullptr;
  // It may be a solid of a body; the grids may hold its slot.
  impl_->solidsChanged = true;
  impl_->layoutDirty = true;
  impl_->hot[s->slot].live = false;
  impl_->states[s->slot] = nullptr;
  impl_->freeSlots.push_back(s->slot);
  auto& list = impl_->colliders;
  const std::size_t i = s->index;
  collider.state_ = nullptr;
  std::swap(list[i], list.back());
  list[i]->index = i;
  list.pop_back();
}

void PhysicsWorld::AddBody(Rigidbody& body) {
  if (body.state_) return;
  auto b = std::make_unique<BodyState>();
  b->rb = &body;
  b->id = body.ObjectId();
  b->index = impl_->bodies.size();
  body.state_ = b.get();
  impl_->bodies.push_back(std::move(b));
  // The nearest body of colliders below changes.
  impl_->fullSyncOwed = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
  BodyState* b = body.state_;
  if (!b) return;
  // Colliders' `body` pointers are refreshed by the full sync owed before any use.
  impl_->fullSyncOwed = true;
  impl_->solidsChanged = true;
  impl_->DetachBody(*b);
  body.state_ = nullptr;
  auto& list = impl_->bodies;
  const std::size_t i = b->index;
  std::swap(list[i], list.back());
  list[i]->index = i;
  list.pop_back();
}

void PhysicsWorld::ShapeWritten(Collider& collider) {
  ColliderState* s = collider.state_;
  if (!s) return;
  s->reBegin = true;
  s->world->Touch(*s);
  s->world->Queue(*s, kPoseDirty);
}

void PhysicsWorld::StateChanged(Collider& collider) {
  if (ColliderState* s = collider.state_) s->world->Queue(*s, kStateDirty);
}

void PhysicsWorld::PoseChanged(Collider& collider) {
  if (ColliderState* s = collider.state_) s->world->Queue(*s, kPoseDirty);
}

void PhysicsWorld::OnPhysicsStep(float step) {
  Impl& w = *impl_;
  w.SyncColliders();
  w.PushOutOfSolids();
  w.SyncBodies();
  w.Simulate(step);
  w.ResyncMoved();
  w.Contacts();
}

void PhysicsWorld::OnSceneUnload() {
  // The scene's pairs end silently; pairs between survivors stay.
  Impl& w = *impl_;
  for (PairRecord& p : w.pairs) {
    if (p.dropped) continue;
    if (p.a->collider->Node().SurvivesSceneLoads() && p.b->collider->Node().SurvivesSceneLoads())
      continue;
    --p.a->pairCount;
    --p.b->pairCount;
    p.dropped = true;
  }
  std::erase_if(w.orphanEnds, [](const ContactEvent& e) {
    const Collider* c = e.a.Get();
    return !c || !c->Node().SurvivesSceneLoads();
  });
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 centre, float radius, unsigned layerMask) {
  if (!(radius >= 0.0f) || !Finite(centre)) {
    Log::Error("Physics.OverlapSphere: the centre must be finite and the radius at least 0");
    return {};
  }
  Impl& w = *impl_;
  w.SyncColliders();
  btSphereShape sphere(std::max(kMinExtent, radius));
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
  const Aabb box = WorldBox(ShapeKind::Sphere, btVector3(sphere.getRadius(), 0, 0),
                            probe.getWorldTransform());
  w.candidates.clear();
  auto consider = [&](std::uint32_t slot) {
    const ColliderHot& h = w.hot[slot];
    if (!h.live) return;
    ColliderState* s = w.states[slot];
    const int layer = s->collider->Node().Layer();
    if (layer < 0 || layer >= 32 || !(layerMask & (1u << layer))) return;
    OverlapCallback cb;
    w.contactWorld->contactPairTest(&probe, &w.Placed(slot), cb);
    if (cb.hit) w.candidates.emplace_back(h.order, slot);
  };
  w.staticGrid.Query(box, consider);
  for (std::uint32_t slot : w.movingSlots)
    if (w.hot[slot].box.Overlaps(box)) consider(slot);
  std::sort(w.candidates.begin(), w.candidates.end());
  std::vector<Collider*> out;
  out.reserve(w.candidates.size());
  for (const auto& [order, slot] : w.candidates) out.push_back(w.states[slot]->collider);
  return out;
}

namespace {

// The part [t0, t1] (fractions of `delta`) of the segment from `from` inside `box`; false when
// it misses.
bool ClipSegment(const btVector3& from, const btVector3& delta, const Aabb& box, float& t0,
                 float& t1) {
  t0 = 0.0f;
  t1 = 1.0f;
  for (int a = 0; a < 3; ++a) {
    const float o = from[a], d = delta[a];
    if (std::abs(d) < 1e-30f) {
      if (o < box.lo[a] || o > box.hi[a]) return false;
      continue;
    }
    float ta = (box.lo[a] - o) / d, tb = (box.hi[a] - o) / d;
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

Aabb SegmentBox(const btVector3& from, const btVector3& delta, float t0, float t1) {
  Aabb box;
  for (int a = 0; a < 3; ++a) {
    const float p = from[a] + delta[a] * t0, q = from[a] + delta[a] * t1;
    box.lo[a] = std::min(p, q);
    box.hi[a] = std::max(p, q);
  }
  return box;
}

}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, unsigned layerMask, bool hitTriggers,
                           RaycastHit& hit) {
  hit = RaycastHit{};
  const Vec3 origin = ray.origin;
  if (!Finite(origin) || !Finite(ray.direction) || std::isnan(maxDistance)) {
    Log::Error("Physics.Raycast: origin, direction and length must be numbers");
    return false;
  }
  const Vec3 dir = ray.direction.Normalized();
  if (dir == Vec3{} || !(maxDistance > 0.0f)) return false;
  const float length = std::min(maxDistance, 1.0e6f);
  Impl& w = *impl_;
  w.SyncColliders();
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
  const btVector3 delta = to - from;

  // Candidates: the grid cells along the part of the ray inside the static grid, walked in
  // pieces about one cell long, and every moving collider whose box the ray crosses.
  w.candidates.clear();
  auto collect = [&](std::uint32_t slot) { w.candidates.emplace_back(w.hot[slot].order, slot); };
  float t0 = 0, t1 = 0;
  if (!w.staticGrid.Empty() && ClipSegment(from, delta, w.staticGrid.Bounds(), t0, t1)) {
    const float span = (t1 - t0) * length;
    const float pieces = std::ceil(span / w.staticGrid.CellSize());
    if (pieces > 4096.0f) {
      w.staticGrid.Query(SegmentBox(from, delta, t0, t1), collect);
    } else {
      const int n = std::max(1, static_cast<int>(pieces));
      for (int i = 0; i < n; ++i)
        w.staticGrid.Query(SegmentBox(from, delta, t0 + (t1 - t0) * static_cast<float>(i) / n,
                                      t0 + (t1 - t0) * static_cast<float>(i + 1) / n),
                           collect);
    }
  }
  for (std::uint32_t slot : w.movingSlots) {
    float a = 0, b = 0;
    if (ClipSegment(from, delta, w.hot[slot].box, a, b)) collect(slot);
  }
  std::sort(w.candidates.begin(), w.candidates.end());
  w.candidates.erase(std::unique(w.candidates.begin(), w.candidates.end()), w.candidates.end());

  // The exact tests in collider creation order: of equally near hits the oldest collider wins.
  btCollisionWorld::ClosestRayResultCallback cb(from, to);
  const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
  for (const auto& [order, slot] : w.candidates) {
    const ColliderHot& h = w.hot[slot];
    ColliderState* s = w.states[slot];
    if (!h.live || (!hitTriggers && s->collider->IsTrigger())) continue;
    const int layer = s->collider->Node().Layer();
    if (layer < 0 || layer >= 32 || !(layerMask & (1u << layer))) continue;
    btCollisionObject& o = w.Placed(slot);
    btCollisionWorld::rayTestSingle(fromT, toT, &o, o.getCollisionShape(), o.getWorldTransform(),
                                    cb);
  }
  if (!cb.hasHit()) return false;
  auto* s = static_cast<const ColliderState*>(cb.m_collisionObject->getUserPointer());
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld).Normalized();
  hit.distance = cb.m_closestHitFraction * length;
  hit.collider = s->collider;
  return true;
}
