#include "platform/physics/physics_world.h"

#include "platform/core/log.h"
#include "platform/physics/physics_world_internal.h"

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

PhysicsWorld::~PhysicsWorld() {
  // Components that outlive the world (never: the engine destroys nodes first) forget it.
  for (auto& c : impl_->colliders) c->collider->state_ = nullptr;
  for (auto& b : impl_->bodies) b->rb->state_ = nullptr;
}

PhysicsWorld* PhysicsWorld::Of(Engine& engine) {
  if (auto* w = engine.Module<PhysicsWorld>()) return w;
  Log::Error("This engine has no physics module: colliders, bodies and queries do nothing");
  return nullptr;
}

void PhysicsWorld::AddCollider(Collider& collider) {
  if (impl_->makingStandIn || collider.state_) return;
  Impl& w = *impl_;
  std::uint32_t slot = 0;
  if (w.freeSlots.empty()) {
    slot = static_cast<std::uint32_t>(w.hot.size());
    w.hot.emplace_back();
    w.rotations.emplace_back();
    w.cores.emplace_back();
    w.states.push_back(nullptr);
  } else {
    slot = w.freeSlots.back();
    w.freeSlots.pop_back();
    w.hot[slot] = ColliderHot{};
    w.rotations[slot] = Quat{};
    w.cores[slot] = ColliderCore{};
  }
  ColliderState* s = w.statePool.Make(slot);
  w.states[slot] = s;
  s->slot = slot;
  s->collider = &collider;
  s->node = &collider.Node();
  s->world = &w;
  s->order = w.nextOrder++;
  s->index = w.colliders.size();
  s->Object().setUserPointer(s);
  s->Object().setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
  ColliderCore& core = w.cores[slot];
  core.collider = &collider;
  core.self = Ref<Collider>(&collider);
  core.enabled = collider.Enabled();
  collider.state_ = s;
  w.Queue(*s, kStateDirty);
  w.colliders.push_back(s);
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
  impl_->cores[s->slot] = ColliderCore{};
  impl_->states[s->slot] = nullptr;
  impl_->freeSlots.push_back(s->slot);
  auto& list = impl_->colliders;
  const std::size_t i = s->index;
  collider.state_ = nullptr;
  std::swap(list[i], list.back());
  list[i]->index = i;
  list.pop_back();
  StatePool::Destroy(s);
}

void PhysicsWorld::AddBody(Rigidbody& body) {
  if (body.state_) return;
  auto b = std::make_unique<BodyState>();
  b->rb = &body;
  b->world = impl_.get();
  b->id = body.ObjectId();
  b->index = impl_->bodies.size();
  body.state_ = b.get();
  impl_->bodyList.push_back({&body, b.get(), false});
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
  std::erase(impl_->withSolids, b);
  impl_->DetachBody(*b);
  body.state_ = nullptr;
  auto& list = impl_->bodies;
  const std::size_t i = b->index;
  std::swap(list[i], list.back());
  list[i]->index = i;
  list.pop_back();
  impl_->bodyList[i] = impl_->bodyList.back();
  impl_->bodyList.pop_back();
}

void PhysicsWorld::ShapeWritten(Collider& collider) {
  ColliderState* s = collider.state_;
  if (!s) return;
  s->world->CoreOf(*s).reBegin = true;
  s->world->Touch(*s);
  s->world->Queue(*s, kPoseDirty | kShapeDirty);
}

void PhysicsWorld::StateChanged(Collider& collider) {
  if (ColliderState* s = collider.state_) {
    s->world->CoreOf(*s).enabled = collider.Enabled();
    s->world->Queue(*s, kStateDirty);
  }
}

void PhysicsWorld::PoseChanged(Collider& collider) {
  if (ColliderState* s = collider.state_) s->world->Queue(*s, kPoseDirty);
}

void PhysicsWorld::BodyWritten(Rigidbody& body) {
  if (BodyState* b = body.state_) b->world->bodyList[b->index].clean = false;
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
    if (w.cores[p.a].collider->Node().SurvivesSceneLoads() &&
        w.cores[p.b].collider->Node().SurvivesSceneLoads())
      continue;
    --w.cores[p.a].pairCount;
    --w.cores[p.b].pairCount;
    p.dropped = true;
  }
  std::erase_if(w.orphanEnds, [](const ContactEvent& e) {
    const Collider* c = e.a.Get();
    return !c || !c->Node().SurvivesSceneLoads();
  });
}
