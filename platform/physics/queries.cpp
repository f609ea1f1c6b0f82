// Sphere overlap and ray queries on the broadphase, exact tests by Bullet.

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world_internal.h"

namespace {

// The slot's collider when its node's layer is in the mask.
Collider* InMask(const Ref<Collider>& collider, unsigned layerMask) {
  Collider* c = collider.Get();
  if (!c) return nullptr;
  const int layer = c->Node().Layer();
  return layer >= 0 && layer < 32 && (layerMask & (1u << layer)) ? c : nullptr;
}

}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vec3 centre, float radius, unsigned layerMask) {
  if (!(radius >= 0.0f) || !Finite(centre)) {
    Log::Error("Physics.OverlapSphere: the centre must be finite and the radius at least 0");
    return {};
  }
  Impl& w = *impl_;
  w.SyncColliders();
  btSphereShape sphere(std::max(kMinExtent, radius));
  const btTransform pose(btQuaternion::getIdentity(), ToBt(centre));
  const Aabb box = WorldBox(ShapeKind::Sphere, btVector3(sphere.getRadius(), 0, 0),
                            pose.getOrigin(), [] { return btMatrix3x3::getIdentity(); });
  w.candidates.clear();
  auto consider = [&](std::uint32_t slot) {
    const SlotShape& s = w.colliders.shape[slot];
    if (!s.In() || !InMask(w.colliders.collider[slot], layerMask)) return;
    if (w.bullet.Overlap(sphere, pose, *w.colliders.parts[slot].shape, w.colliders.Pose(slot)))
      w.candidates.emplace_back(s.order, slot);
  };
  w.broadphase.staticGrid.Query(box, consider);
  for (std::uint32_t slot : w.broadphase.moving)
    if (w.colliders.shape[slot].box.Overlaps(box)) consider(slot);
  std::sort(w.candidates.begin(), w.candidates.end());
  std::vector<Collider*> out;
  out.reserve(w.candidates.size());
  for (const auto& [order, slot] : w.candidates)
    if (Collider* c = w.colliders.collider[slot].Get()) out.push_back(c);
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

// The slots whose boxes the segment may cross, by creation sequence, each once: those in the
// static grid's cells along the part of the segment inside the grid, walked in pieces about one
// cell long, and every moving slot whose box the segment crosses.
void RayCandidates(const Broadphase& broadphase, const ColliderSlots& colliders,
                   const btVector3& from, const btVector3& delta, float length,
                   std::vector<std::pair<std::uint32_t, std::uint32_t>>& out) {
  out.clear();
  auto collect = [&](std::uint32_t slot) { out.emplace_back(colliders.shape[slot].order, slot); };
  const CellGrid& grid = broadphase.staticGrid;
  float t0 = 0, t1 = 0;
  if (!grid.Empty() && ClipSegment(from, delta, grid.Bounds(), t0, t1)) {
    const float span = (t1 - t0) * length;
    const float pieces = std::ceil(span / grid.CellSize());
    if (pieces > 4096.0f) {
      grid.Query(SegmentBox(from, delta, t0, t1), collect);
    } else {
      const int n = std::max(1, static_cast<int>(pieces));
      for (int i = 0; i < n; ++i)
        grid.Query(SegmentBox(from, delta, t0 + (t1 - t0) * static_cast<float>(i) / n,
                              t0 + (t1 - t0) * static_cast<float>(i + 1) / n),
                   collect);
    }
  }
  for (std::uint32_t slot : broadphase.moving) {
    float a = 0, b = 0;
    if (ClipSegment(from, delta, colliders.shape[slot].box, a, b)) collect(slot);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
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

  RayCandidates(w.broadphase, w.colliders, from, delta, length, w.candidates);

  // The exact tests in collider creation order: of equally near hits the oldest collider wins
  // (a later one replaces the hit only when strictly nearer).
  btCollisionWorld::ClosestRayResultCallback cb(from, to);
  const btTransform fromT(btQuaternion::getIdentity(), from), toT(btQuaternion::getIdentity(), to);
  Collider* nearest = nullptr;
  for (const auto& [order, slot] : w.candidates) {
    const SlotShape& s = w.colliders.shape[slot];
    if (!s.In() || (!hitTriggers && s.trigger)) continue;
    Collider* c = InMask(w.colliders.collider[slot], layerMask);
    if (!c) continue;
    const btScalar before = cb.m_closestHitFraction;
    const btTransform pose = w.colliders.Pose(slot);
    btCollisionObject& o = w.bullet.Probe(0, *w.colliders.parts[slot].shape, pose);
    btCollisionWorld::rayTestSingle(fromT, toT, &o, o.getCollisionShape(), pose, cb);
    if (cb.m_closestHitFraction < before) nearest = c;
  }
  if (!nearest) return false;
  hit.point = FromBt(cb.m_hitPointWorld);
  hit.normal = FromBt(cb.m_hitNormalWorld).Normalized();
  hit.distance = cb.m_closestHitFraction * length;
  hit.collider = nearest;
  return true;
}
