#pragma once
// Internals of the physics world shared by its source files: the per-collider and per-body
// state, the flat collider slots, the pair records and PhysicsWorld::Impl. Bullet types appear
// here and in the physics sources only.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/physics/cell_grid.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/script.h"

namespace physics_detail {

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
inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

inline bool Finite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline btVector3 ToBt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 FromBt(const btVector3& v) {
  return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat FromBt(const btQuaternion& q) {
  return Quat(q.x(), q.y(), q.z(), q.w()).Normalized();
}

inline bool SameTransform(const btTransform& a, const btTransform& b) {
  return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

inline bool NearTransform(const btTransform& a, const btTransform& b) {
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

struct BodyState;

// A script listed for dispatch: the pointer serves while the hierarchy is unchanged, the
// reference once it changed.
struct ScriptEntry {
  Script* script;
  Ref<Script> ref;
};

// What the contact phase and the dispatch read of a collider, in a flat array by slot: one
// cache line, so a pair's two sides cost two lines wherever the colliders lie on the heap.
// State at the latest sync, except where said.
struct alignas(64) ColliderCore {
  Collider* collider = nullptr;
  Ref<Collider> self;  // of `collider`, for events without a read of the collider
  // The hierarchy version at the latest sync: while it is still the engine's, no script came,
  // went or was marked for removal, and the node's activity is as synced. Never matches for a
  // slot not synced since it was taken.
  std::uint64_t syncedVersion = ~std::uint64_t{0};
  // The first script on the node not marked for removal at the latest sync (none when not
  // live); the others are in the state's `moreScripts`.
  ScriptEntry firstScript{nullptr, nullptr};
  int pairCount = 0;
  bool live = false;     // enabled, active in the hierarchy, not marked for removal
  bool enabled = false;  // the collider's enabled flag, kept current as it is written
  // The node held a script at the latest sync; scripts attached during a dispatch hear the
  // node's contacts from the next step on.
  bool hasScripts = false;
  bool hasMoreScripts = false;  // the state's `moreScripts` is not empty
  bool reBegin = false;         // size or centre written since the latest contact phase
  bool hasBody = false;         // under a body
  bool hadBody = false;         // under a body at the latest contact phase
};

// One collider's side of the world, with its Bullet object for the exact tests. Its synced
// pose and scaled dimensions are in Impl::hot, its contact state in Impl::cores. The fields a
// sync of a moved collider reads come first, on two cache lines.
struct ColliderState final : btCollisionObject {
  // What a pose sync reads, on one cache line. The collider's shape fields change through its
  // setters only (which queue kShapeDirty) once it was first synced, so a pose sync at an
  // unchanged scale needs nothing of the collider; the synced pose itself is in the flat slot.
  alignas(64) const SceneNode* node = nullptr;  // the collider's node
  std::uint64_t bodyId = 0;                     // nearest body at the latest sync (0: none)
  std::uint32_t slot = 0;  // index into Impl::hot, Impl::cores and Impl::states, stable for life
  // Waiting in Impl::queue for the next sync (kPoseDirty, kShapeDirty, kStateDirty bits; 0: not
  // queued).
  unsigned dirty = 0;
  std::uint32_t queueSlot = 0;
  std::uint32_t order = 0;  // creation sequence
  Vec3 nodeScale;           // the node's lossy scale at the latest sync
  Vec3 center;              // the collider's centre at the latest read of its fields
  ShapeKind shapeKind = ShapeKind::Box;
  bool trigger = false;  // at the latest sync
  bool reportedBadPose = false;
  bool inContactWorld = false;
  bool inDynamicsWorld = false;

  Collider* collider = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  PhysicsWorld::Impl* world = nullptr;
  // What a stand-in needs besides the synced pose: the shape's own fields at the latest read
  // (the derived parts are gone by ~Collider).
  Vec3 boxSize;
  float radius = 0, height = 0;
  std::vector<ScriptEntry> moreScripts;  // the listed scripts after the core's first
  std::size_t index = 0;                 // position in Impl::colliders
  BodyState* body = nullptr;             // valid during one step only
  std::uint64_t shapeId = 0;             // unique per built shape
  // Static solid copy in the dynamics world.
  std::unique_ptr<btCollisionObject> staticObject;
  // In Impl::touched: its contact-phase state is refreshed after the next contact phase.
  bool touched = false;
  std::size_t touchedSlot = 0;

  btCollisionObject& Object() { return *this; }
};

// The collider states by slot, in blocks that never move (Bullet and the components hold
// their addresses): the states a step reads lie together in slot order rather than among the
// nodes and components on the heap.
class StatePool {
 public:
  // A new state in the storage of `slot`, which holds none.
  ColliderState* Make(std::uint32_t slot) {
    const std::size_t block = slot / kBlock;
    while (blocks_.size() <= block) blocks_.emplace_back(new Storage[kBlock]);
    return ::new (&blocks_[block][slot % kBlock]) ColliderState();
  }
  static void Destroy(ColliderState* s) { s->~ColliderState(); }

 private:
  static constexpr std::size_t kBlock = 256;
  struct alignas(ColliderState) Storage {
    unsigned char bytes[sizeof(ColliderState)];
  };
  std::vector<std::unique_ptr<Storage[]>> blocks_;
};

struct BodyState {
  Rigidbody* rb = nullptr;
  PhysicsWorld::Impl* world = nullptr;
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

// What the contact phase and the queries read of a collider, in a flat array by slot, one cache
// line each: a copy of its state at the latest sync. Its rotation, which boxes and capsules need
// and spheres do not, lies in Impl::rotations; PoseOf puts the two together.
struct alignas(64) ColliderHot {
  Vec3 origin;               // world position of the shape's centre
  Vec3 dims;                 // scaled: half extents, radius, or radius and cylinder height
  Aabb box;                  // world box, widened by kBoxPad
  std::uint64_t bodyId = 0;  // nearest body (0: none)
  std::uint32_t order = 0;
  ShapeKind kind = ShapeKind::Box;
  bool live = false;
  bool trigger = false;
};
static_assert(sizeof(ColliderHot) == 64);

// World box of a shape (dims as in ColliderHot) at a position and rotation, widened by kBoxPad.
// `basis` gives the rotation matrix; a sphere never asks for it.
template <class Basis>
Aabb WorldBox(ShapeKind kind, const btVector3& dims, const btVector3& c, Basis&& basis) {
  btVector3 ext;
  switch (kind) {
    case ShapeKind::Box:
      ext = basis().absolute() * dims;
      break;
    case ShapeKind::Sphere:
      ext = btVector3(dims.x(), dims.x(), dims.x());
      break;
    case ShapeKind::Capsule: {
      const btScalar half = dims.y() * 0.5f;
      const btVector3 axis = basis().getColumn(1).absolute() * half;
      ext = axis + btVector3(dims.x(), dims.x(), dims.x());
      break;
    }
  }
  ext += btVector3(kBoxPad, kBoxPad, kBoxPad);
  Aabb box;
  for (int a = 0; a < 3; ++a) {
    box.lo[a] = c[a] - ext[a];
    box.hi[a] = c[a] + ext[a];
  }
  return box;
}

// Why a collider waits for the next sync.
constexpr unsigned kPoseDirty = 1;   // its node's world pose changed
constexpr unsigned kStateDirty = 2;  // its enabled or trigger flag changed, or it is new
constexpr unsigned kShapeDirty = 4;  // its size or centre was written

enum class EventKind { Begin, Continue, End };

// A slot that names no collider.
constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};

struct ContactEvent {
  EventKind kind;
  Ref<Collider> a, b;
  // The sides' slots, valid while the hierarchy version is Impl::eventsVersion (kNoSlot: none
  // kept, as for the ends owed for destroyed colliders).
  std::uint32_t sa, sb;
  bool toA, toB;      // which sides hear it
  bool needA, needB;  // which sides must still be live at the call
};

// One overlapping pair, kept in a flat array in the order the pairs began.
struct PairRecord {
  std::uint32_t a, b;  // slots
  std::uint64_t key;
  // Latest contact phase that found it overlapping: this one or the one before, as every pair
  // is looked at in each phase, so the count wrapping around never matters.
  std::uint32_t seenStep;
  bool dropped;  // ended outside a contact phase; gone at the next one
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

inline bool IsLive(const Collider* c) {
  return c && c->Enabled() && c->Node().ActiveInHierarchy() && !c->MarkedForRemoval();
}

}  // namespace physics_detail

// The physics sources name the internals unqualified.
using namespace physics_detail;

struct PhysicsWorld::Impl {
  explicit Impl(Engine& e) : engine(e) {
    contactDispatcher = std::make_unique<btCollisionDispatcher>(&contactConfig);
    contactBroadphase = std::make_unique<btDbvtBroadphase>();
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
    for (ColliderState* c : colliders) DetachCollider(*c);
    for (ColliderState* c : colliders) StatePool::Destroy(c);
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

  StatePool statePool;
  std::vector<ColliderState*> colliders;  // unordered, in statePool; `order` sorts
  std::vector<std::unique_ptr<BodyState>> bodies;
  // Beside `bodies`, index for index: what the body pass reads first. A clean body was
  // kinematic at the latest step, with no solid collider and nothing in the simulation, and was
  // cleared then; while it stays kinematic (its velocity and force setters refuse it then, and
  // mark it otherwise) nothing is to be done for it.
  struct BodyEntry {
    Rigidbody* rb;
    BodyState* state;
    bool clean;
  };
  std::vector<BodyEntry> bodyList;
  // The bodies with solid colliders (rebuilt with the solid lists), and the dynamic bodies of
  // the current step (in SyncBodies), in the order of `bodies`.
  std::vector<BodyState*> withSolids, simulated;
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
  std::uint32_t stepIndex = 0;
  std::vector<PairRecord> pairs;  // in begin order
  PairIndex pairIndex;            // of `pairs`
  // Buffers of the contact phase, reused from step to step.
  std::vector<PairRecord> nextPairs, freshPairs, reBegun;
  std::vector<ContactEvent> events;
  std::uint64_t eventsVersion = 0;  // the hierarchy version when `events` was complete
  // Ends owed to the remaining side of pairs whose other collider was destroyed; the destroyed
  // side is stood in for by a detached copy (same name, tag, layer, pose and shape).
  std::vector<ContactEvent> orphanEnds;
  std::unique_ptr<SceneBuilder> standIns;
  bool makingStandIn = false;

  // Flat collider data by slot (see ColliderHot, ColliderCore); free slots are not live.
  std::vector<ColliderHot> hot;
  std::vector<Quat> rotations;
  std::vector<ColliderCore> cores;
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

  void DetachCollider(ColliderState& s);

  // Rebuilds the Bullet shape when the scaled dimensions changed; true when it did.
  bool UpdateShape(ColliderState& s);

  // The synced pose of a slot's collider.
  btTransform PoseOf(std::uint32_t slot) const {
    return btTransform(ToBt(rotations[slot]), ToBt(hot[slot].origin));
  }

  // Sets a slot's synced pose from its collider's node.
  void PlaceFromNode(std::uint32_t slot, const Collider& c);

  void Queue(ColliderState& s, unsigned why);

  void Touch(ColliderState& s);

  // The collider's Bullet object at its latest synced pose.
  btCollisionObject& Placed(std::uint32_t slot);

  // Copies a live collider's synced state into its flat slot.
  void UpdateHot(const ColliderState& s);

  // The moving list and the static grid, in cells twice the median collider width.
  void RebuildLayout();

  // Brings one collider's objects in line with its node and components.
  void SyncCollider(ColliderState& s);

  // Brings a live collider's shape and objects in line with its node's pose and scale; the
  // collider's own fields are read when `readShape` or the scale changed.
  void SyncPose(ColliderState& s, bool readShape);

  // Reads the queued colliders: their pose, or everything for those whose flags changed.
  void SyncQueued();

  // Every collider after a change of the hierarchy (activity, removal, bodies, scripts, parents
  // may all have changed), else the queued ones.
  void SyncColliders();

  void RebuildSolids();

  // ---- Bodies ----

  void DetachBody(BodyState& b);

  // Scene files write the field directly: a mass that is not positive counts as 1.
  static float EffectiveMass(const Rigidbody& rb) { return rb.Mass() > 0.0f ? rb.Mass() : 1.0f; }

  static bool BodyLive(const Rigidbody& rb);

  btTransform NodePose(const SceneNode& n) const;

  // True when the node's world pose was written (by anyone, to any value, through an ancestor
  // or a reparent too) since the simulation last wrote it back.
  static bool PoseWritten(const BodyState& b);

  static void RecordWritten(BodyState& b, const btTransform& pose);

  // Rebuilds the body's compound shape and Bullet body when its solids or mode changed.
  void SyncBodyShape(BodyState& b, const btTransform& pose);

  void SyncBodies();

  // Kinematic bodies that ask for it: their solid colliders leave static solids horizontally.
  void PushOutOfSolids();

  void Simulate(float step);

  // Colliders under dynamic bodies moved with the simulation: their nodes' writes queued them.
  void ResyncMoved() { SyncQueued(); }

  // ---- Contacts ----

  static bool Qualifies(const ColliderHot& a, const ColliderHot& b);

  // Exact overlap of two colliders: closed forms for spheres, Bullet's pair test otherwise.
  bool Overlaps(std::uint32_t sa, std::uint32_t sb);

  // A grid candidate of the contact phase: a new or continuing pair when it qualifies and
  // overlaps.
  void Consider(std::uint32_t sa, std::uint32_t sb);

  // The overlapping pairs found: continuing ones are marked seen, new ones wait in freshPairs.
  // The index is searched a few pairs ahead of use, as its slots are spread out.
  void MatchFound();

  // Candidate pairs need a collider under a body: each moving collider against the static grid
  // and against the moving ones, which are entered into a grid of their own at every step.
  void FindPairs();

  // A side that went away (disabled, inactive, removed, or lost the body it relied on) hears
  // nothing of its pairs' ends.
  static bool WentAway(const ColliderCore& s);

  ColliderCore& CoreOf(const ColliderState& s) { return cores[s.slot]; }

  // The listed script of a slot's collider at position k, or null past the end.
  const ScriptEntry* ScriptAt(std::uint32_t slot, std::size_t k) const {
    const ColliderCore& c = cores[slot];
    if (!c.firstScript.script) return nullptr;
    if (k == 0) return &c.firstScript;
    const auto& more = states[slot]->moreScripts;
    return c.hasMoreScripts && k - 1 < more.size() ? &more[k - 1] : nullptr;
  }

  void ListScript(ColliderState& s, Script* script) {
    ColliderCore& c = CoreOf(s);
    if (!c.firstScript.script)
      c.firstScript = {script, Ref<Script>(script)};
    else
      s.moreScripts.push_back({script, Ref<Script>(script)});
    c.hasMoreScripts = !s.moreScripts.empty();
  }

  void Contacts();

  // True while neither the hierarchy changed since the events were made nor since the state's
  // latest sync: then its collider, its scripts and its node's activity are as synced.
  bool Unchanged(std::uint32_t slot) const {
    return engine.HierarchyVersion() == eventsVersion && slot != kNoSlot &&
           cores[slot].syncedVersion == eventsVersion;
  }

  // One side of an event, or null when it is gone or (with needLive) no longer live. With an
  // unchanged hierarchy only the collider's enabled flag can have changed since the sync.
  Collider* Side(const Ref<Collider>& ref, std::uint32_t slot, bool needLive) const {
    if (Unchanged(slot)) {
      const ColliderCore& c = cores[slot];
      return !needLive || (c.live && c.enabled) ? c.collider : nullptr;
    }
    Collider* c = ref.Get();
    return c && (!needLive || IsLive(c)) ? c : nullptr;
  }

  // Calls the hooks of a snapshot of events, checking liveness before each call.
  void Dispatch(const std::vector<ContactEvent>& snapshot);

  // A detached copy of a collider about to be destroyed, to be named in its pairs' ends.
  // The node may be half destroyed already: its pose comes from the latest sync.
  Collider* MakeStandIn(const ColliderState& s);

  void DropPairsOf(ColliderState& s, bool owesEnds);
};
