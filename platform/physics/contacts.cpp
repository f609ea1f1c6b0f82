// The contact phase: candidate pairs from the grids, exact tests, begin/continue/end in begin
// order, dispatch to scripts, and ends owed for destroyed colliders.

#include <algorithm>

#include "platform/physics/physics_world_internal.h"

bool PhysicsWorld::Impl::Qualifies(const ColliderHot& a, const ColliderHot& b) {
  return (a.trigger || b.trigger) && (a.bodyId || b.bodyId) && a.bodyId != b.bodyId;
}

bool PhysicsWorld::Impl::Overlaps(std::uint32_t sa, std::uint32_t sb) {
  const ColliderHot& a = hot[sa];
  const ColliderHot& b = hot[sb];
  if (a.kind != ShapeKind::Sphere && b.kind == ShapeKind::Sphere) return Overlaps(sb, sa);
  if (a.kind == ShapeKind::Sphere) {
    const btVector3 c = ToBt(a.origin);
    const btScalar r = a.dims.x;
    switch (b.kind) {
      case ShapeKind::Sphere: {
        const btScalar reach = r + b.dims.x;
        return (c - ToBt(b.origin)).length2() <= reach * reach;
      }
      case ShapeKind::Box: {
        const btVector3 local = PoseOf(sb).invXform(c);
        const Vec3& h = b.dims;
        const btVector3 nearest(btClamped(local.x(), -h.x, h.x), btClamped(local.y(), -h.y, h.y),
                                btClamped(local.z(), -h.z, h.z));
        return (local - nearest).length2() <= r * r;
      }
      case ShapeKind::Capsule: {
        const btVector3 local = PoseOf(sb).invXform(c);
        const btScalar half = b.dims.y * 0.5f;
        const btVector3 nearest(0, btClamped(local.y(), -half, half), 0);
        const btScalar reach = r + b.dims.x;
        return (local - nearest).length2() <= reach * reach;
      }
    }
  }
  OverlapCallback cb;
  contactWorld->contactPairTest(&Placed(sa), &Placed(sb), cb);
  return cb.hit;
}

void PhysicsWorld::Impl::Consider(std::uint32_t sa, std::uint32_t sb) {
  const ColliderHot* a = &hot[sa];
  const ColliderHot* b = &hot[sb];
  if (!a->live || !b->live || !Qualifies(*a, *b)) return;
  if (a->order > b->order) {
    std::swap(a, b);
    std::swap(sa, sb);
  }
  if (!Overlaps(sa, sb)) return;
  found.push_back({(static_cast<std::uint64_t>(a->order) << 32) | b->order, sa, sb});
}

void PhysicsWorld::Impl::MatchFound() {
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < found.size(); ++i) {
    if (i + kAhead < found.size()) pairIndex.PrefetchFor(found[i + kAhead].key);
    const Found& f = found[i];
    const std::size_t at = pairIndex.Find(f.key);
    if (at != PairIndex::kNone && !pairs[at].dropped) {
      pairs[at].seenStep = stepIndex;
      continue;
    }
    freshPairs.push_back({f.a, f.b, f.key, stepIndex, false});
    ++cores[f.a].pairCount;
    ++cores[f.b].pairCount;
  }
}

void PhysicsWorld::Impl::FindPairs() {
  if (layoutDirty) RebuildLayout();
  freshPairs.clear();
  found.clear();
  gridItems.clear();
  for (std::uint32_t q : movingSlots)
    if (hot[q].live) gridItems.push_back({hot[q].box, q});
  movingGrid.Build(gridItems, cellSize);
  // In slot order, so that the moving colliders' flat slots are read in a row.
  for (const GridItem& it : gridItems)
    staticGrid.Query(it.box, [&](std::uint32_t e) { Consider(it.slot, e); });
  movingGrid.ForEachOverlap([&](std::uint32_t a, std::uint32_t b) { Consider(a, b); });
  MatchFound();
}

bool PhysicsWorld::Impl::WentAway(const ColliderCore& s) {
  return !s.live || (s.hadBody && !s.hasBody);
}

void PhysicsWorld::Impl::Contacts() {
  ++stepIndex;
  FindPairs();

  // Ends owed for destroyed colliders come first: their pairs began before any of this step.
  // Then the pairs in the order they began: ends and continues of the older ones, begins (then
  // continues) of the new ones by key, then of those begun again by a shape write.
  events.clear();
  events.swap(orphanEnds);
  nextPairs.clear();
  reBegun.clear();
  constexpr std::size_t kAhead = 8;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (i + kAhead < pairs.size()) {
      Prefetch(&cores[pairs[i + kAhead].a]);
      Prefetch(&cores[pairs[i + kAhead].b]);
    }
    const PairRecord& p = pairs[i];
    if (p.dropped) continue;
    ColliderCore& a = cores[p.a];
    ColliderCore& b = cores[p.b];
    if (p.seenStep != stepIndex) {
      const bool stayA = !WentAway(a), stayB = !WentAway(b);
      const bool toA = stayA && a.hasScripts, toB = stayB && b.hasScripts;
      if (toA || toB)
        events.push_back({EventKind::End, a.self, b.self, p.a, p.b, toA, toB, stayA, stayB});
      --a.pairCount;
      --b.pairCount;
      continue;
    }
    if (a.reBegin || b.reBegin) {
      reBegun.push_back(p);
      continue;
    }
    if (a.hasScripts || b.hasScripts)
      events.push_back(
          {EventKind::Continue, a.self, b.self, p.a, p.b, a.hasScripts, b.hasScripts, true, true});
    nextPairs.push_back(p);
  }
  std::sort(freshPairs.begin(), freshPairs.end(),
            [](const PairRecord& x, const PairRecord& y) { return x.key < y.key; });
  for (std::vector<PairRecord>* begun : {&freshPairs, &reBegun})
    for (const PairRecord& p : *begun) {
      const ColliderCore& a = cores[p.a];
      const ColliderCore& b = cores[p.b];
      if (a.hasScripts || b.hasScripts) {
        const ContactEvent begin{EventKind::Begin, a.self,       b.self, p.a, p.b,
                                 a.hasScripts,     b.hasScripts, true,   true};
        events.push_back(begin);
        ContactEvent then = begin;
        then.kind = EventKind::Continue;
        events.push_back(then);
      }
      nextPairs.push_back(p);
    }
  pairs.swap(nextPairs);
  pairIndex.Rebuild(pairs);

  for (ColliderState* cp : touched) {
    if (!cp) continue;
    ColliderCore& c = CoreOf(*cp);
    c.hadBody = c.live && c.hasBody;
    c.reBegin = false;
    cp->touched = false;
  }
  touched.clear();

  std::unique_ptr<SceneBuilder> standInsNow = std::move(standIns);
  eventsVersion = engine.HierarchyVersion();
  Dispatch(events);
}

void PhysicsWorld::Impl::Dispatch(const std::vector<ContactEvent>& snapshot) {
  // The sides' cores, then the scripts of the sides that hear are asked for some events ahead:
  // the scripts are spread over the heap, and their own fields follow their base class, mostly
  // on the line after their first.
  constexpr std::size_t kAhead = 16;
  const auto prefetchScript = [this](std::uint32_t slot, bool hears) {
    if (slot == kNoSlot || !hears) return;
    const auto* script = reinterpret_cast<const char*>(cores[slot].firstScript.script);
    if (!script) return;
    Prefetch(script);
    Prefetch(script + 64);
  };
  for (std::size_t i = 0; i < snapshot.size(); ++i) {
    if (i + kAhead < snapshot.size()) {
      if (snapshot[i + kAhead].sa != kNoSlot) Prefetch(&cores[snapshot[i + kAhead].sa]);
      if (snapshot[i + kAhead].sb != kNoSlot) Prefetch(&cores[snapshot[i + kAhead].sb]);
    }
    if (i + kAhead / 2 < snapshot.size()) {
      const ContactEvent& next = snapshot[i + kAhead / 2];
      prefetchScript(next.sa, next.toA);
      prefetchScript(next.sb, next.toB);
    }
    const ContactEvent& ev = snapshot[i];
    for (int side = 0; side < 2; ++side) {
      if (!(side == 0 ? ev.toA : ev.toB)) continue;
      const Ref<Collider>& self = side == 0 ? ev.a : ev.b;
      const Ref<Collider>& other = side == 0 ? ev.b : ev.a;
      const std::uint32_t selfSlot = side == 0 ? ev.sa : ev.sb;
      const std::uint32_t otherSlot = side == 0 ? ev.sb : ev.sa;
      const bool needOther = side == 0 ? ev.needB : ev.needA;
      Collider* s = Side(self, selfSlot, true);
      bool called = false;  // until a hook has run, `s` is known to be live
      // The scripts listed at the latest sync: those attached during a dispatch hear the node's
      // contacts from the next step on.
      for (std::size_t k = 0;; ++k) {
        if (called) s = Side(self, selfSlot, true);
        if (!s) break;
        const bool unchanged = Unchanged(selfSlot);
        std::uint32_t slot = selfSlot;  // with an unchanged hierarchy, `s` is that slot's
        if (!unchanged) {
          if (!s->state_) break;
          slot = s->state_->slot;
        }
        const ScriptEntry* entry = ScriptAt(slot, k);
        if (!entry) break;
        Script* script = nullptr;
        if (unchanged) {
          script = entry->script;
        } else {
          script = entry->ref.Get();
          if (script && script->MarkedForRemoval()) continue;
        }
        if (!script || !script->Enabled()) continue;
        Collider* o = Side(other, otherSlot, needOther);
        if (!o) break;
        called = true;
        switch (ev.kind) {
          case EventKind::Begin:
            script->OnContactBegin(*o);
            break;
          case EventKind::Continue:
            script->OnContactContinue(*o);
            break;
          case EventKind::End:
            script->OnContactEnd(*o);
            break;
        }
      }
    }
  }
}

Collider* PhysicsWorld::Impl::MakeStandIn(const ColliderState& s) {
  if (!standIns) standIns = std::make_unique<SceneBuilder>(engine);
  const Collider& c = *s.collider;
  const SceneNode& from = c.Node();
  SceneNode& n = standIns->AddNode(from.Name());
  n.SetTag(from.Tag());
  n.SetLayer(from.Layer());
  // The node's pose at the latest sync, from the shape's synced pose: the centre sits at the
  // node's scaled centre offset, rotated (a zero offset subtracts exactly nothing).
  const Quat rotation = rotations[s.slot];
  n.SetPosition(hot[s.slot].origin - rotation * Vec3::Scale(s.nodeScale, s.center));
  n.SetRotation(rotation);
  n.SetLocalScale(s.nodeScale);
  makingStandIn = true;
  Collider* copy = nullptr;
  switch (s.shapeKind) {
    case ShapeKind::Box: {
      auto& box = n.AddComponent<BoxCollider>();
      box.SetSize(s.boxSize);
      copy = &box;
      break;
    }
    case ShapeKind::Sphere: {
      auto& sphere = n.AddComponent<SphereCollider>();
      sphere.SetRadius(s.radius);
      copy = &sphere;
      break;
    }
    case ShapeKind::Capsule: {
      auto& cap = n.AddComponent<CapsuleCollider>();
      cap.SetRadius(s.radius);
      cap.SetHeight(s.height);
      copy = &cap;
      break;
    }
  }
  makingStandIn = false;
  copy->SetCenter(c.Center());
  copy->SetTrigger(c.IsTrigger());
  return copy;
}

void PhysicsWorld::Impl::DropPairsOf(ColliderState& s, bool owesEnds) {
  ColliderCore& own = CoreOf(s);
  if (own.pairCount == 0) return;
  Collider* standIn = nullptr;
  for (PairRecord& p : pairs) {
    if (own.pairCount == 0) break;
    if (p.dropped || (p.a != s.slot && p.b != s.slot)) continue;
    const ColliderCore& other = cores[p.a == s.slot ? p.b : p.a];
    if (owesEnds && other.hasScripts) {
      if (!standIn) standIn = MakeStandIn(s);
      ContactEvent ev{EventKind::End,
                      Ref<Collider>(other.collider),
                      Ref<Collider>(standIn),
                      kNoSlot,
                      kNoSlot,
                      true,
                      false,
                      true,
                      false};
      orphanEnds.push_back(ev);
    }
    --cores[p.a].pairCount;
    --cores[p.b].pairCount;
    p.dropped = true;
  }
}
