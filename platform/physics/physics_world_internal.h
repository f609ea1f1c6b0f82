#pragma once
// PhysicsWorld::Impl: the world's parts (Bullet's world, the collider slots, the broadphase, the
// body slots, the contact lists) and the steps that work on them, by source file. Each part's
// records are described in its own header.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/physics/bodies_internal.h"
#include "platform/physics/broadphase_internal.h"
#include "platform/physics/bullet_internal.h"
#include "platform/physics/collider_slots_internal.h"
#include "platform/physics/contacts_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_builder.h"

namespace physics_detail {
// A hierarchy version the engine never had.
constexpr std::uint64_t kNoVersion = ~std::uint64_t{0};
}  // namespace physics_detail

// The physics sources name the internals unqualified.
using namespace physics_detail;

struct PhysicsWorld::Impl {
  explicit Impl(Engine& e) : engine(e) {}
  ~Impl();

  Engine& engine;
  BulletWorld bullet;
  ColliderSlots colliders;
  Broadphase broadphase;
  std::vector<BodySlot> bodies;
  // By body slot, beside `bodies` (the body pass reads it for every body): kinematic at the
  // latest step with no solid collider, and cleared then. The body pass skips it until its
  // kinematic flag, velocity or force is set or the solid lists are made again.
  std::vector<std::uint8_t> settled;
  ContactLists contacts;

  // The hierarchy version at the latest full sync of the colliders (kNoVersion once a body came
  // or went: the nearest body of colliders may have changed).
  std::uint64_t syncedHierarchy = kNoVersion;
  bool solidsChanged = true;  // the bodies' solid lists miss a change
  // Body slots with solid colliders (rebuilt with the solid lists), and the dynamic ones of the
  // current step, in slot order.
  std::vector<std::uint32_t> withSolids, simulated;

  // Writes of colliders' enabled and trigger flags so far. With the hierarchy version it tells a
  // dispatch whether every collider is as live as at its snapshot and no listed script was
  // marked for removal since: both hold while no node was activated, deactivated or marked for
  // removal, no component attached or marked and no collider flag written. A script's own
  // enabled flag is read at each call.
  std::uint64_t flagWrites = 0;
  std::uint64_t snapshotHierarchy = kNoVersion, snapshotFlagWrites = 0;

  // Detached copies of destroyed colliders, named in the ends owed for them; the colliders of
  // those nodes take no slot.
  std::unique_ptr<SceneBuilder> standIns;
  bool makingStandIn = false;

  // Candidates of a query (creation sequence, slot).
  std::vector<std::pair<std::uint32_t, std::uint32_t>> candidates;

  // Slots, in physics_world.cpp.

  std::uint32_t TakeSlot(Collider& c);
  void FreeSlot(std::uint32_t slot);
  std::uint32_t TakeBodySlot(Rigidbody& rb);
  void FreeBodySlot(std::uint32_t slot);

  // Collider sync, in collider_sync.cpp.

  // Every collider after a change of the hierarchy (activity, removal, bodies, scripts, parents
  // may all have changed) or of the bodies, else the queued ones; then the solid lists and the
  // broadphase when they miss a change.
  void SyncColliders();
  void SyncQueued();
  // Reads everything of a slot's collider: flags, liveness, nearest body, then its pose.
  void SyncCollider(std::uint32_t slot);
  // Reads a live slot's node pose and scale (and the collider's shape fields when `readShape`
  // or the scale changed), and brings its box and Bullet parts in line.
  void SyncPose(std::uint32_t slot, bool readShape);
  // Rebuilds the slot's Bullet shape when its scaled dimensions changed; true when it did.
  bool UpdateShape(std::uint32_t slot);
  // A static solid's object in the dynamics world, (again) at its synced shape and pose.
  void PlaceSolid(std::uint32_t slot);
  // Takes a slot's object, if any, out of the dynamics world.
  void ReleaseSolid(std::uint32_t slot);
  // Takes a slot out of the contact phase and the queries (not live since its latest sync).
  void LeaveOut(std::uint32_t slot);
  void RebuildSolids();

  // Bodies, in bodies.cpp.

  void SyncBodies();
  void SyncBody(std::uint32_t slot, Rigidbody& rb);
  // Rebuilds the body's compound shape and Bullet body when its solids or mode changed.
  void SyncBodyShape(BodyState& b, const Rigidbody& rb, const btTransform& pose);
  void DetachBody(BodyState& b);
  // Kinematic bodies that ask for it: their solid colliders leave static solids horizontally.
  void PushOutOfSolids();
  void PushOut(BodyState& b, SceneNode& node);
  void Simulate(float step);
  // Colliders under dynamic bodies moved with the simulation: their nodes' writes queued them.
  void ResyncMoved() { SyncQueued(); }

  // Contacts, in contacts.cpp.

  // Exact overlap of two slots' shapes: closed forms for spheres, Bullet's pair test otherwise.
  bool Overlaps(std::uint32_t sa, std::uint32_t sb);
  // A broadphase candidate: a found pair when it qualifies and overlaps.
  void Consider(std::uint32_t sa, std::uint32_t sb);
  // Candidate pairs need a collider under a body: each moving collider against the static grid
  // and against the moving ones.
  void FindPairs();
  // The pairs found: continuing ones are marked found, new ones wait in `contacts.fresh`.
  void MatchFound();
  // The scripts that hear each slot, listed again when the hierarchy changed.
  void ListScripts();
  // The pair list of this phase (continuing, then begun by key, then begun again by a shape
  // write) and its ends, from the pairs found and the slots' synced state.
  void ClassifyPairs();
  // Closes the gaps of gone pairs in the pair list and indexes it afresh.
  void CompactPairs();
  // A side stays in its pair when it is live and did not lose the body it was under.
  bool Stays(std::uint32_t slot, bool wasUnderBody) const;
  void Contacts();

  // Dispatch, in dispatch.cpp.

  // Calls the hooks of the latest contact phase, checking liveness before each call.
  void Dispatch();
  // Asks for the listed script handles of the pairs of the run from `from` or, with `objects`,
  // for the scripts they name and the table entries of the other sides' handles.
  static constexpr std::size_t kRun = 32;
  void AskForRun(std::size_t from, bool objects);
  // Where the look-ahead lookups' results go so that they are made; nothing reads it.
  std::uintptr_t lookAheadSink = 0;
  void SendPair(EventKind kind, const PairRecord& p);
  void SendEnd(const EndEvent& e);
  // Calls `kind` on `self`'s listed scripts about `other`.
  void Send(EventKind kind, const Ref<Collider>& self, ScriptRun scripts,
            const Ref<Collider>& other, bool needOtherLive);
  // Every collider is as live as at the dispatch's snapshot, no listed script marked since.
  bool AsAtSnapshot() const {
    return engine.HierarchyVersion() == snapshotHierarchy && flagWrites == snapshotFlagWrites;
  }

  // Ends owed for destroyed colliders, in owed_ends.cpp.

  // Drops the slot's pairs; with `owesEnds`, their other sides that hear get an end at the next
  // contact phase, naming a stand-in of the slot's collider.
  void DropPairsOf(std::uint32_t slot, bool owesEnds);
  // A detached copy of a collider about to be destroyed, from its slot's synced state (its node
  // may be half destroyed already).
  Collider* MakeStandIn(std::uint32_t slot);
  // Drops the pairs that do not survive a scene load, silently.
  void DropUnloadedPairs();
};
