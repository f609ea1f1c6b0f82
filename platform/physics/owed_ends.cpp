// Pairs that end outside a contact phase: those of a destroyed collider, whose other sides are
// owed an end naming a stand-in, and those a scene unload drops silently.

#include <cassert>

#include "platform/physics/physics_world_internal.h"

void PhysicsWorld::Impl::DropPairsOf(std::uint32_t slot, bool owesEnds) {
  if (contacts.bySlot[slot].pairs == 0) return;
  Collider* standIn = nullptr;
  for (std::size_t i = 0; i < contacts.pairs.size(); ++i) {
    if (contacts.bySlot[slot].pairs == 0) break;
    const PairRecord& p = contacts.pairs[i];
    if ((contacts.pairState[i] & PairState::kGone) || (p.sa != slot && p.sb != slot)) continue;
    const bool otherIsA = p.sb == slot;
    if (owesEnds && (otherIsA ? p.scriptsA : p.scriptsB).count != 0) {
      // The remaining side hears with its scripts listed at the contact phase of the end.
      if (!standIn) standIn = MakeStandIn(slot);
      contacts.owedEnds.push_back(
          {otherIsA ? p.a : p.b, Ref<Collider>(standIn), {}, {}, true, false, 0});
    }
    --contacts.bySlot[p.sa].pairs;
    --contacts.bySlot[p.sb].pairs;
    contacts.pairState[i] = PairState::kGone;
    ++contacts.gone;
  }
}

Collider* PhysicsWorld::Impl::MakeStandIn(std::uint32_t slot) {
  if (!standIns) standIns = std::make_unique<SceneBuilder>(engine);
  // Called while the collider is destroyed: its handle still names it.
  const Collider* collider = colliders.collider[slot].Get();
  assert(collider && "a stand-in is made of a collider being destroyed");
  const Collider& c = *collider;
  const SlotShape& shape = colliders.shape[slot];
  const SlotSource& src = colliders.source[slot];
  const SlotParts& parts = colliders.parts[slot];
  const SceneNode& from = c.Node();
  SceneNode& n = standIns->AddNode(from.Name());
  n.SetTag(from.Tag());
  n.SetLayer(from.Layer());
  // The node's pose at the latest sync, from the shape's synced pose: the centre sits at the
  // node's scaled centre offset, rotated (a zero offset subtracts exactly nothing).
  const Quat rotation = colliders.rotation[slot];
  n.SetPosition(shape.origin - rotation * Vec3::Scale(src.scale, src.center));
  n.SetRotation(rotation);
  n.SetLocalScale(src.scale);
  makingStandIn = true;
  Collider* copy = nullptr;
  switch (shape.kind) {
    case ShapeKind::Box: {
      auto& box = n.AddComponent<BoxCollider>();
      box.SetSize(parts.boxSize);
      copy = &box;
      break;
    }
    case ShapeKind::Sphere: {
      auto& sphere = n.AddComponent<SphereCollider>();
      sphere.SetRadius(parts.radius);
      copy = &sphere;
      break;
    }
    case ShapeKind::Capsule: {
      auto& cap = n.AddComponent<CapsuleCollider>();
      cap.SetRadius(parts.radius);
      cap.SetHeight(parts.height);
      copy = &cap;
      break;
    }
  }
  makingStandIn = false;
  copy->SetCenter(c.Center());
  copy->SetTrigger(c.IsTrigger());
  return copy;
}

void PhysicsWorld::Impl::DropUnloadedPairs() {
  // The scene's pairs end silently; pairs between survivors stay.
  const auto survives = [](const Ref<Collider>& ref) {
    const Collider* c = ref.Get();
    return c && c->Node().SurvivesSceneLoads();
  };
  for (std::size_t i = 0; i < contacts.pairs.size(); ++i) {
    const PairRecord& p = contacts.pairs[i];
    if ((contacts.pairState[i] & PairState::kGone) || (survives(p.a) && survives(p.b))) continue;
    --contacts.bySlot[p.sa].pairs;
    --contacts.bySlot[p.sb].pairs;
    contacts.pairState[i] = PairState::kGone;
    ++contacts.gone;
  }
  std::erase_if(contacts.owedEnds, [&](const EndEvent& e) { return !survives(e.a); });
}
