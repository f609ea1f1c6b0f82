/*
 * Passes changes of a collider on to the physics world. Each setter stores its value first and
 * then notifies: shape edits go through ShapeChanged, while trigger and enabled changes go through
 * PhysicsWorld::StateChanged. Attaching is what connects the collider to a world, and destruction
 * takes it out again.
 */
#include "platform/physics/collider.h"

#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/class_info.h"
#include "platform/scene/engine.h"

// A null world_ means there is no registration to undo.
Collider::~Collider() {
  if (world_) world_->RemoveCollider(*this);
}

void Collider::OnAttached() {
  // Of can yield no world; the collider then stays unregistered.
  if (PhysicsWorld* world = PhysicsWorld::Of(Node().GetEngine())) world->AddCollider(*this);
  WantPoseChanges();
}

void Collider::OnEnabledChanged() {
  PhysicsWorld::StateChanged(*this);
}

void Collider::OnPoseChanged() {
  PhysicsWorld::PoseChanged(*this);
}

void Collider::SetCenter(Vec3 center) {
  center_ = center;
  ShapeChanged();
}

void Collider::SetTrigger(bool trigger) {
  isTrigger_ = trigger;
  PhysicsWorld::StateChanged(*this);
}

Rigidbody* Collider::AttachedBody() const {
  // Rigidbody is final: comparing class descriptions is exact and cheaper than casts.
  const ClassInfo& bodyClass = ClassInfoOf<Rigidbody>();
  // The search starts at the collider's own node and climbs. If that node's body is marked for
  // removal, a parent's body is found instead. Enabled flags are not consulted, so a disabled body
  // still counts.
  for (const SceneNode* n = &Node(); n; n = n->Parent())
    for (const auto& c : n->Components())
      if (&c->Class() == &bodyClass && !c->MarkedForRemoval())
        return static_cast<Rigidbody*>(c.get());
  return nullptr;
}

// Without a world the new value just stays in its field.
void Collider::ShapeChanged() {
  if (world_) world_->ShapeWritten(*this);
}

void Collider::DescribeFields(FieldTableBuilder<Collider>& b) {
  b.Field("center", &Collider::center_).Field("isTrigger", &Collider::isTrigger_);
}

void BoxCollider::SetSize(Vec3 size) {
  size_ = size;
  ShapeChanged();
}

// Binds size_ itself, not SetSize, after the inherited centre and trigger fields.
void BoxCollider::DescribeFields(FieldTableBuilder<BoxCollider>& b) {
  b.Inherit<Collider>().Field("size", &BoxCollider::size_);
}

void SphereCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void SphereCollider::DescribeFields(FieldTableBuilder<SphereCollider>& b) {
  b.Inherit<Collider>().Field("radius", &SphereCollider::radius_);
}

void CapsuleCollider::SetRadius(float radius) {
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::DescribeFields(FieldTableBuilder<CapsuleCollider>& b) {
  b.Inherit<Collider>()
      .Field("radius", &CapsuleCollider::radius_)
      .Field("height", &CapsuleCollider::height_);
}
