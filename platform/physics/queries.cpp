// Sphere overlap and ray queries on the grids, exact tests by Bullet.

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_world_internal.h"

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
  const Aabb box =
      WorldBox(ShapeKind::Sphere, btVector3(sphere.getRadius(), 0, 0),
               probe.getWorldTransform().getOrigin(), [] { return btMatrix3x3::getIdentity(); });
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
