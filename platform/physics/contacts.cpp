// The contact phase: candidate pairs from the broadphase, exact tests, the pair list in begin
// order with this phase's ends, and the scripts that hear each collider.

#include <algorithm>

#include "platform/physics/physics_world_internal.h"

namespace {

bool Qualifies(const SlotShape& a, const SlotShape& b) {
  return (a.trigger || b.trigger) && (a.body || b.body) && a.body != b.body;
}

}  // namespace

bool PhysicsWorld::Impl::Overlaps(std::uint32_t sa, std::uint32_t sb) {
  const SlotShape& a = colliders.shape[sa];
  const SlotShape& b = colliders.shape[sb];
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
        const btVector3 local = colliders.Pose(sb).invXform(c);
        const Vec3& h = b.dims;
        const btVector3 nearest(btClamped(local.x(), -h.x, h.x), btClamped(local.y(), -h.y, h.y),
                                btClamped(local.z(), -h.z, h.z));
        return (local - nearest).length2() <= r * r;
      }
      case ShapeKind::Capsule: {
        const btVector3 local = colliders.Pose(sb).invXform(c);
        const btScalar half = b.dims.y * 0.5f;
        const btVector3 nearest(0, btClamped(local.y(), -half, half), 0);
        const btScalar reach = r + b.dims.x;
        return (local - nearest).length2() <= reach * reach;
      }
    }
  }
  return bullet.Overlap(*colliders.parts[sa].shape, colliders.Pose(sa), *colliders.parts[sb].shape,
                        colliders.Pose(sb));
}

void PhysicsWorld::Impl::Consider(std::uint32_t sa, std::uint32_t sb) {
  const SlotShape* a = &colliders.shape[sa];
  const SlotShape* b = &colliders.shape[sb];
  if (!a->In() || !b->In() || !Qualifies(*a, *b)) return;
  if (a->order > b->order) {
    std::swap(a, b);
    std::swap(sa, sb);
  }
  if (!Overlaps(sa, sb)) return;
  const auto underBody = static_cast<std::uint8_t>((a->body ? PairState::kAUnderBody : 0) |
                                                   (b->body ? PairState::kBUnderBody : 0));
  contacts.found.push_back(
      {(static_cast<std::uint64_t>(a->order) << 32) | b->order, sa, sb, underBody});
}

void PhysicsWorld::Impl::FindPairs() {
  if (broadphase.stale) broadphase.Rebuild(colliders.shape);
  contacts.fresh.clear();
  contacts.found.clear();
  // Each moving collider against the static ones as its state is read for the moving grid, in
  // slot order, so that the moving colliders' slots are read in a row and once.
  broadphase.BuildMoving(colliders.shape, [&](const GridItem& it) {
    broadphase.staticGrid.Query(it.box, [&](std::uint32_t e) { Consider(it.slot, e); });
  });
  broadphase.movingGrid.ForEachOverlap([&](std::uint32_t a, std::uint32_t b) { Consider(a, b); });
  MatchFound();
}

void PhysicsWorld::Impl::MatchFound() {
  // The index is searched some pairs ahead of use, as its slots are spread out. A key found at
  // a gone pair begins again.
  constexpr std::size_t kAhead = 48;
  ContactLists& c = contacts;
  c.begins.clear();
  for (std::size_t i = 0; i < c.found.size(); ++i) {
    if (i + kAhead < c.found.size()) c.index.PrefetchFor(c.found[i + kAhead].key);
    const ContactLists::Found& f = c.found[i];
    const std::size_t at = c.index.Find(f.key);
    if (at != PairIndex::kNone && !(c.pairState[at] & PairState::kGone)) {
      c.pairState[at] = PairState::kFound | f.underBody;
      continue;
    }
    c.begins.push_back(static_cast<std::uint32_t>(i));
  }
  // The pairs that begin, in a loop of their own that asks for their sides' handles and counts
  // some pairs ahead: their slots are spread out.
  constexpr std::size_t kSlotsAhead = 6;
  for (std::size_t k = 0; k < c.begins.size(); ++k) {
    if (k + kSlotsAhead < c.begins.size()) {
      const ContactLists::Found& g = c.found[c.begins[k + kSlotsAhead]];
      Prefetch(&colliders.collider[g.a]);
      Prefetch(&colliders.collider[g.b]);
      Prefetch(&c.bySlot[g.a]);
      Prefetch(&c.bySlot[g.b]);
    }
    const ContactLists::Found& f = c.found[c.begins[k]];
    c.fresh.push_back({{colliders.collider[f.a], colliders.collider[f.b], f.key, f.a, f.b,
                        c.bySlot[f.a].scripts, c.bySlot[f.b].scripts},
                       f.underBody});
    ++c.bySlot[f.a].pairs;
    ++c.bySlot[f.b].pairs;
  }
}

void PhysicsWorld::Impl::ListScripts() {
  if (contacts.listedAt == engine.HierarchyVersion()) return;
  contacts.listedAt = engine.HierarchyVersion();
  contacts.scripts.clear();
  for (std::uint32_t slot = 0; slot < colliders.Count(); ++slot) {
    ScriptRun& run = contacts.bySlot[slot].scripts;
    run = {static_cast<std::uint32_t>(contacts.scripts.size()), 0};
    // Live or not: enabling a collider changes no hierarchy.
    const Collider* c = colliders.collider[slot].Get();
    if (!c) continue;
    for (const auto& comp : c->Node().Components()) {
      if (!comp->Class().isScript || comp->MarkedForRemoval()) continue;
      contacts.scripts.emplace_back(static_cast<Script*>(comp.get()));
      ++run.count;
    }
  }
  for (PairRecord& p : contacts.pairs) {
    p.scriptsA = contacts.bySlot[p.sa].scripts;
    p.scriptsB = contacts.bySlot[p.sb].scripts;
  }
}

bool PhysicsWorld::Impl::Stays(std::uint32_t slot, bool wasUnderBody) const {
  const SlotShape& s = colliders.shape[slot];
  return s.In() && !(wasUnderBody && s.body == 0);
}

void PhysicsWorld::Impl::ClassifyPairs() {
  ContactLists& c = contacts;
  // Ends owed for destroyed colliders come first: their pairs began before any of this phase.
  // Their remaining sides hear them with the scripts listed now, and only while live.
  c.ends.clear();
  for (const EndEvent& e : c.owedEnds) {
    const Collider* remaining = e.a.Get();
    if (!remaining || !remaining->world_ || !IsLive(*remaining)) continue;
    EndEvent now = e;
    now.scriptsA = c.bySlot[remaining->slot_].scripts;
    now.before = 0;
    c.ends.push_back(now);
  }
  c.owedEnds.clear();
  // The places of gone pairs are closed up once they are a quarter of the list, or when the
  // index has no room for the pairs that begin.
  if (c.gone * 4 > c.pairs.size() || !c.index.Fits(c.fresh.size())) CompactPairs();
  // Shape writes are rare: while none is due, no pair's slots are looked at for them.
  const bool reBegins = c.reBeginsAt == c.phase;
  // Then the pairs in the order they began: ends and continues of the older ones, begins (then
  // continues) of the new ones by key, then of those begun again by a shape write. The pairs
  // that go on keep their places; those that end or begin again leave theirs empty. Only the
  // state bytes are read, and the records of the pairs that change.
  c.reBegun.clear();
  c.endsAt.clear();
  for (std::size_t i = 0; i < c.pairs.size(); ++i) {
    const std::uint8_t state = c.pairState[i];
    if (state & PairState::kGone) continue;
    if (!(state & PairState::kFound)) {
      c.endsAt.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    const std::uint8_t underBody = state & PairState::kUnderBody;
    if (reBegins) {
      const PairRecord& p = c.pairs[i];
      if (c.bySlot[p.sa].reBeginAt == c.phase || c.bySlot[p.sb].reBeginAt == c.phase) {
        c.reBegun.push_back({p, underBody});
        c.pairState[i] = PairState::kGone;
        ++c.gone;
        continue;
      }
    }
    c.pairState[i] = underBody;
  }
  // The pairs that end, in a loop of their own that asks for their records, then their sides'
  // states and counts, some pairs ahead: they are spread out.
  constexpr std::size_t kRecordsAhead = 8, kSlotsAhead = 4;
  for (std::size_t k = 0; k < c.endsAt.size(); ++k) {
    if (k + kRecordsAhead < c.endsAt.size()) Prefetch(&c.pairs[c.endsAt[k + kRecordsAhead]]);
    if (k + kSlotsAhead < c.endsAt.size()) {
      const PairRecord& q = c.pairs[c.endsAt[k + kSlotsAhead]];
      Prefetch(&colliders.shape[q.sa]);
      Prefetch(&colliders.shape[q.sb]);
      Prefetch(&c.bySlot[q.sa]);
      Prefetch(&c.bySlot[q.sb]);
    }
    const std::uint32_t i = c.endsAt[k];
    const std::uint8_t state = c.pairState[i];
    const PairRecord& p = c.pairs[i];
    const bool stayA = Stays(p.sa, state & PairState::kAUnderBody);
    const bool stayB = Stays(p.sb, state & PairState::kBUnderBody);
    if ((stayA && p.scriptsA.count) || (stayB && p.scriptsB.count))
      c.ends.push_back({p.a, p.b, p.scriptsA, p.scriptsB, stayA, stayB, i});
    --c.bySlot[p.sa].pairs;
    --c.bySlot[p.sb].pairs;
    c.pairState[i] = PairState::kGone;
    ++c.gone;
  }
  c.begunFrom = c.pairs.size();
  std::sort(c.fresh.begin(), c.fresh.end(),
            [](const ContactLists::Begun& x, const ContactLists::Begun& y) {
              return x.pair.key < y.pair.key;
            });
  for (const auto* list : {&c.fresh, &c.reBegun})
    for (const ContactLists::Begun& b : *list) {
      c.index.Set(b.pair.key, c.pairs.size());
      c.pairs.push_back(b.pair);
      c.pairState.push_back(b.underBody);
    }
}

void PhysicsWorld::Impl::CompactPairs() {
  ContactLists& c = contacts;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < c.pairs.size(); ++i) {
    if (c.pairState[i] & PairState::kGone) continue;
    if (kept != i) {
      c.pairs[kept] = c.pairs[i];
      c.pairState[kept] = c.pairState[i];
    }
    ++kept;
  }
  c.pairs.resize(kept);
  c.pairState.resize(kept);
  c.gone = 0;
  // Room for a quarter more than the pairs kept and those that begin now: some steps' worth of
  // begins, while the index stays small.
  c.index.Reset((kept + c.fresh.size()) * 5 / 4 + 16);
  for (std::size_t i = 0; i < kept; ++i) c.index.Set(c.pairs[i].key, i);
}

void PhysicsWorld::Impl::Contacts() {
  ++contacts.phase;
  ListScripts();
  FindPairs();
  ClassifyPairs();
  // Stand-ins named in this phase's ends live until its dispatch is over; those made during it
  // wait for the next phase.
  const std::unique_ptr<SceneBuilder> standInsNow = std::move(standIns);
  Dispatch();
}
