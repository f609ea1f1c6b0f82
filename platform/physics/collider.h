#pragma once
// Colliders: box, sphere and capsule shapes on a node, following its world transform (scale
// included): a pose change of the node reaches the physics world at its next step or query. A
// trigger reports contacts and never pushes; a solid collider blocks bodies. The collider's
// layer is its node's layer; its enabled flag is Component's.

#include <cstdint>

#include "platform/core/vec3.h"
#include "platform/scene/component.h"
#include "platform/scene/field_table.h"

class PhysicsWorld;
class Rigidbody;

enum class ShapeKind : unsigned char { Box, Sphere, Capsule };

class Collider : public Component {
 public:
  ~Collider() override;

  virtual ShapeKind Kind() const = 0;

  // Offset of the shape from the node, in the node's local space.
  Vec3 Center() const { return center_; }
  // Reports the collider's current pairs as begun again at the next step (no end).
  void SetCenter(Vec3 center);
  bool IsTrigger() const { return isTrigger_; }
  // Keeps the pairs that still qualify.
  void SetTrigger(bool trigger);
  // The nearest body on this node or an ancestor (bodies marked for removal left out).
  Rigidbody* AttachedBody() const;

  static void DescribeFields(FieldTableBuilder<Collider>& b);

 protected:
  Collider() = default;
  void OnAttached() override;
  void OnEnabledChanged() override;
  void OnPoseChanged() override;
  // The shape changed (size, radius, centre): report current pairs as begun at the next step.
  void ShapeChanged();

  Vec3 center_;
  bool isTrigger_ = false;

 private:
  friend class PhysicsWorld;
  // The world that holds the collider's synced state, and its slot there (set while attached).
  PhysicsWorld* world_ = nullptr;
  std::uint32_t slot_ = ~std::uint32_t{0};
};

class BoxCollider final : public Collider {
 public:
  ShapeKind Kind() const override { return ShapeKind::Box; }
  // Full extents in the node's local space.
  Vec3 Size() const { return size_; }
  void SetSize(Vec3 size);

  static void DescribeFields(FieldTableBuilder<BoxCollider>& b);

 private:
  Vec3 size_ = Vec3::One();
};

class SphereCollider final : public Collider {
 public:
  ShapeKind Kind() const override { return ShapeKind::Sphere; }
  float Radius() const { return radius_; }
  void SetRadius(float radius);

  static void DescribeFields(FieldTableBuilder<SphereCollider>& b);

 private:
  float radius_ = 0.5f;
};

// Capsule standing along the node's local Y axis; `height` includes both caps.
class CapsuleCollider final : public Collider {
 public:
  ShapeKind Kind() const override { return ShapeKind::Capsule; }
  float Radius() const { return radius_; }
  float Height() const { return height_; }
  void SetRadius(float radius);
  void SetHeight(float height);

  static void DescribeFields(FieldTableBuilder<CapsuleCollider>& b);

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
};
