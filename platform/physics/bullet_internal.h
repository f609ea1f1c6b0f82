#pragma once
// Bullet inside the physics world: its one dynamics world (dynamic and kinematic bodies, and
// the static solid colliders that bodies meet and the push-out tests against), conversions to
// and from Bullet's types, and exact tests of shapes that need no object in that world. Bullet
// types appear in the physics sources and their internal headers only.

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "platform/core/quat.h"
#include "platform/core/vec3.h"

namespace physics_detail {

constexpr float kGravity = -9.81f;

// Collision filters of the dynamics world: dynamic bodies meet everything; static solids and
// kinematic bodies meet dynamic bodies; the push-out's probes meet static solids only.
constexpr int kDynamicGroup = btBroadphaseProxy::DefaultFilter;
constexpr int kDynamicMask = btBroadphaseProxy::AllFilter;
constexpr int kStaticGroup = btBroadphaseProxy::StaticFilter;
constexpr int kKinematicGroup = btBroadphaseProxy::KinematicFilter;
constexpr int kStaticOrKinematicMask = btBroadphaseProxy::AllFilter ^
                                       btBroadphaseProxy::StaticFilter ^
                                       btBroadphaseProxy::KinematicFilter;
constexpr int kProbeGroup = btBroadphaseProxy::SensorTrigger;
constexpr int kProbeMask = btBroadphaseProxy::StaticFilter;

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

// The dynamics world with what it stands on, and two scratch objects that stand for shapes in
// tests that Bullet makes with objects (the objects need not be in the world).
class BulletWorld {
 public:
  BulletWorld() { world_.setGravity(btVector3(0, kGravity, 0)); }
  BulletWorld(const BulletWorld&) = delete;
  BulletWorld& operator=(const BulletWorld&) = delete;

  btDiscreteDynamicsWorld& World() { return world_; }

  // A scratch object (0 or 1) holding `shape` at `pose`, until the next call for that object.
  btCollisionObject& Probe(int which, btCollisionShape& shape, const btTransform& pose) {
    btCollisionObject& o = probes_[which];
    o.setCollisionShape(&shape);
    o.setWorldTransform(pose);
    return o;
  }

  // True when the two shapes at their poses have a contact point at zero or negative distance.
  bool Overlap(btCollisionShape& a, const btTransform& poseA, btCollisionShape& b,
               const btTransform& poseB) {
    struct Touching final : btCollisionWorld::ContactResultCallback {
      bool hit = false;
      btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                               const btCollisionObjectWrapper*, int, int) override {
        if (cp.getDistance() <= 0.0f) hit = true;
        return 0;
      }
    } cb;
    world_.contactPairTest(&Probe(0, a, poseA), &Probe(1, b, poseB), cb);
    return cb.hit;
  }

 private:
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  btCollisionObject probes_[2];
};

}  // namespace physics_detail
