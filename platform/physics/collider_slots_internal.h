#pragma once
// The colliders' synced state: what the physics world read of each collider and its node at
// its latest sync, in flat arrays by slot, each datum in one place. A collider takes a slot
// when it is attached (Collider::slot_) and gives it back when destroyed; the slot's handles
// name it and its node while it lives. Everything else (pairs, grids, bodies, Bullet's objects)
// refers to colliders by slot and takes their state from here.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/quat.h"
#include "platform/core/vec3.h"
#include "platform/physics/bullet_internal.h"
#include "platform/physics/cell_grid_internal.h"
#include "platform/physics/collider.h"
#include "platform/scene/scene_node.h"

namespace physics_detail {

// A slot that names no collider.
constexpr std::uint32_t kNoSlot = ~std::uint32_t{0};

// Boxes for the grid are widened by Bullet's contact threshold, as its own broadphase does.
constexpr float kBoxPad = 0.02f;
constexpr float kMinExtent = 1e-4f;

// Whether a slot takes part in contacts and queries, as of its latest sync.
enum class Presence : std::uint8_t {
  Out,      // disabled, inactive in the hierarchy or marked for removal
  In,       // takes part
  BadPose,  // its latest pose read was not finite (reported once): left out, read in full at
            // each change
};

// What the next sync of a queued slot reads; each level includes the ones before.
enum class SyncNeed : std::uint8_t {
  None,   // not queued
  Pose,   // its node's pose and scale
  Shape,  // and the collider's size and centre
  All,    // and its flags, body and liveness
};

// What the contact phase and the queries read of a slot, and what its next sync must read, on
// one cache line: its shape in the world. Its rotation (which boxes and capsules need and
// spheres do not) lies beside, in ColliderSlots::rotation.
struct alignas(64) SlotShape {
  Vec3 origin;              // world position of the shape's centre
  Vec3 dims;                // scaled: half extents, radius, or radius and cylinder height
  Aabb box;                 // world box, widened by kBoxPad
  std::uint32_t body = 0;   // the nearest body's slot + 1 (0: none)
  std::uint32_t order = 0;  // creation sequence: pair keys, query order
  ShapeKind kind = ShapeKind::Box;
  Presence presence = Presence::Out;
  bool trigger = false;            // the collider's trigger flag
  SyncNeed need = SyncNeed::None;  // queued in ColliderSlots::queue while not None

  bool In() const { return presence == Presence::In; }
};
static_assert(sizeof(SlotShape) == 64);

// What a pose sync reads of a slot besides its shape line: the handle of the collider's node
// (a component never changes nodes, and its slot is freed before the node goes), and the node's
// scale and the collider's centre as last read. A sync that reads no shape field reaches the
// node without reading the collider.
struct SlotSource {
  Ref<SceneNode> node;
  Vec3 scale;
  Vec3 center;
};
static_assert(sizeof(SlotSource) == 32);

// The rest of what a slot's shape was made of (a stand-in for a destroyed collider is made of
// it too) and the Bullet parts made of the shape.
struct SlotParts {
  Vec3 boxSize;      // a box's size
  float radius = 0;  // a sphere's or capsule's radius
  float height = 0;  // a capsule's height
  // Built from the shape's dims; shared with the compounds of the bodies that hold it.
  std::shared_ptr<btCollisionShape> shape;
  // A static solid's object, in the dynamics world while it is set.
  std::unique_ptr<btCollisionObject> solid;
};

// World box of a shape (dims as in SlotShape) at a position and rotation, widened by kBoxPad.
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

struct ColliderSlots {
  std::vector<Ref<Collider>> collider;  // empty: a free slot
  std::vector<SlotShape> shape;
  std::vector<Quat> rotation;
  std::vector<SlotSource> source;
  std::vector<SlotParts> parts;
  // Slots waiting for the next sync, each once while its `need` is not None (an entry whose
  // slot was freed or synced since is skipped).
  std::vector<std::uint32_t> queue;

  std::uint32_t Count() const { return static_cast<std::uint32_t>(shape.size()); }
  bool Taken(std::uint32_t slot) const { return collider[slot].Id() != 0; }

  // A free slot (or a new one) for `c`, left out until synced.
  std::uint32_t Take(Collider& c) {
    std::uint32_t slot = 0;
    if (free_.empty()) {
      slot = Count();
      collider.emplace_back();
      shape.emplace_back();
      rotation.emplace_back();
      source.emplace_back();
      parts.emplace_back();
    } else {
      slot = free_.back();
      free_.pop_back();
      rotation[slot] = Quat{};
    }
    shape[slot] = SlotShape{};
    shape[slot].kind = c.Kind();
    shape[slot].order = nextOrder_++;
    collider[slot] = Ref<Collider>(&c);
    source[slot].node = Ref<SceneNode>(&c.Node());
    return slot;
  }

  // Frees a slot whose Bullet parts left the dynamics world.
  void Free(std::uint32_t slot) {
    shape[slot].presence = Presence::Out;
    shape[slot].need = SyncNeed::None;
    collider[slot].Reset();
    source[slot] = SlotSource{};
    parts[slot] = SlotParts{};
    free_.push_back(slot);
  }

  void Queue(std::uint32_t slot, SyncNeed need) {
    SlotShape& s = shape[slot];
    if (s.need == SyncNeed::None) queue.push_back(slot);
    if (need > s.need) s.need = need;
  }

  // The synced pose of a slot's shape.
  btTransform Pose(std::uint32_t slot) const {
    return btTransform(ToBt(rotation[slot]), ToBt(shape[slot].origin));
  }

  // Sets a slot's world box from its synced pose and dims.
  void UpdateBox(std::uint32_t slot) {
    SlotShape& s = shape[slot];
    s.box = WorldBox(s.kind, ToBt(s.dims), ToBt(s.origin),
                     [&] { return btMatrix3x3(ToBt(rotation[slot])); });
  }

 private:
  std::vector<std::uint32_t> free_;
  std::uint32_t nextOrder_ = 1;  // 0 never occurs, so no pair key is 0
};

inline bool IsLive(const Collider& c) {
  return c.Enabled() && c.Node().ActiveInHierarchy() && !c.MarkedForRemoval();
}

}  // namespace physics_detail
