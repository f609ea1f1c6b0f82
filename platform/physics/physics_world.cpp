// The physics world's entry points: components registering and leaving, their notifications,
// the step's phases in order, and the slots they take.

#include "platform/physics/physics_world.h"

#include "platform/core/log.h"
#include "platform/physics/physics_world_internal.h"

PhysicsWorld::Impl::~Impl() {
  // Bullet's world reads its objects when it is destroyed: they leave it first.
  for (std::uint32_t slot = 0; slot < colliders.Count(); ++slot) ReleaseSolid(slot);
  for (BodySlot& b : bodies) DetachBody(*b.state);
}

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

PhysicsWorld::~PhysicsWorld() {
  // Components that outlive the world (never: the engine destroys nodes first) forget it.
  for (const Ref<Collider>& ref : impl_->colliders.collider)
    if (Collider* c = ref.Get()) c->world_ = nullptr;
  for (const BodySlot& b : impl_->bodies)
    if (Rigidbody* rb = b.body.Get()) rb->world_ = nullptr;
}

PhysicsWorld* PhysicsWorld::Of(Engine& engine) {
  if (auto* w = engine.Module<PhysicsWorld>()) return w;
  Log::Error("This engine has no physics module: colliders, bodies and queries do nothing");
  return nullptr;
}

std::uint32_t PhysicsWorld::Impl::TakeSlot(Collider& c) {
  const std::uint32_t slot = colliders.Take(c);
  if (contacts.bySlot.size() <= slot) contacts.bySlot.resize(slot + 1);
  contacts.bySlot[slot] = SlotContacts{};
  colliders.Queue(slot, SyncNeed::All);
  return slot;
}

void PhysicsWorld::Impl::FreeSlot(std::uint32_t slot) {
  ReleaseSolid(slot);
  // It may be a solid of a body (whose compound keeps its shape until rebuilt); the broadphase
  // may hold it.
  solidsChanged = true;
  broadphase.stale = true;
  contacts.bySlot[slot] = SlotContacts{};
  colliders.Free(slot);
}

std::uint32_t PhysicsWorld::Impl::TakeBodySlot(Rigidbody& rb) {
  const auto slot = static_cast<std::uint32_t>(bodies.size());
  bodies.push_back({Ref<Rigidbody>(&rb), std::make_unique<BodyState>()});
  settled.push_back(0);
  // The nearest body of colliders below changes.
  syncedHierarchy = kNoVersion;
  return slot;
}

void PhysicsWorld::Impl::FreeBodySlot(std::uint32_t slot) {
  DetachBody(*bodies[slot].state);
  // The colliders' bodies and the solid lists name body slots: both are read again before use.
  syncedHierarchy = kNoVersion;
  solidsChanged = true;
  if (slot + 1 != bodies.size()) {
    bodies[slot] = std::move(bodies.back());
    settled[slot] = settled.back();
    if (Rigidbody* moved = bodies[slot].body.Get()) moved->slot_ = slot;
  }
  bodies.pop_back();
  settled.pop_back();
}

void PhysicsWorld::AddCollider(Collider& collider) {
  if (impl_->makingStandIn || collider.world_) return;
  collider.slot_ = impl_->TakeSlot(collider);
  collider.world_ = this;
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
  if (collider.world_ != this) return;
  impl_->DropPairsOf(collider.slot_, true);
  impl_->FreeSlot(collider.slot_);
  collider.world_ = nullptr;
  collider.slot_ = kNoSlot;
}

void PhysicsWorld::AddBody(Rigidbody& body) {
  if (body.world_) return;
  body.slot_ = impl_->TakeBodySlot(body);
  body.world_ = this;
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
  if (body.world_ != this) return;
  impl_->FreeBodySlot(body.slot_);
  body.world_ = nullptr;
  body.slot_ = kNoSlot;
}

void PhysicsWorld::ShapeWritten(Collider& collider) {
  if (collider.world_ != this) return;
  Impl& w = *impl_;
  w.contacts.bySlot[collider.slot_].reBeginAt = w.contacts.reBeginsAt = w.contacts.phase + 1;
  w.colliders.Queue(collider.slot_, SyncNeed::Shape);
}

void PhysicsWorld::StateChanged(Collider& collider) {
  if (!collider.world_) return;
  Impl& w = *collider.world_->impl_;
  ++w.flagWrites;
  w.colliders.Queue(collider.slot_, SyncNeed::All);
}

void PhysicsWorld::PoseChanged(Collider& collider) {
  if (collider.world_) collider.world_->impl_->colliders.Queue(collider.slot_, SyncNeed::Pose);
}

void PhysicsWorld::BodyWritten(Rigidbody& body) {
  if (body.world_) body.world_->impl_->settled[body.slot_] = 0;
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
  impl_->DropUnloadedPairs();
}
