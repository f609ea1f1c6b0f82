// Dispatch of the latest contact phase to the scripts. The pair list and the ends are its
// snapshot (hooks never reorder or resize them); the colliders and scripts are reached through
// their handles at each call and checked before it, as any hook may remove, instantiate,
// disable or move anything.

#include <algorithm>

#include "platform/physics/physics_world_internal.h"

void PhysicsWorld::Impl::Dispatch() {
  snapshotHierarchy = engine.HierarchyVersion();
  snapshotFlagWrites = flagWrites;
  const ContactLists& c = contacts;
  const std::size_t count = c.pairs.size();
  // The pairs' scripts and the handle table's entries lie all over memory. Run by run, before
  // the calls of a run, the scripts and entries of the next run are asked for and the script
  // handles of the run after it, in short loops of their own that keep many requests in flight.
  AskForRun(0, false);
  AskForRun(kRun, false);
  AskForRun(0, true);
  std::size_t e = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % kRun == 0) {
      AskForRun(i + 2 * kRun, false);
      AskForRun(i + kRun, true);
    }
    while (e < c.ends.size() && c.ends[e].before <= i) SendEnd(c.ends[e++]);
    if (c.pairState[i] & PairState::kGone) continue;
    const PairRecord& p = c.pairs[i];
    if (i < c.begunFrom) {
      SendPair(EventKind::Continue, p);
    } else {
      SendPair(EventKind::Begin, p);
      SendPair(EventKind::Continue, p);
    }
  }
  while (e < c.ends.size()) SendEnd(c.ends[e++]);
}

void PhysicsWorld::Impl::AskForRun(std::size_t from, bool objects) {
  const std::vector<PairRecord>& pairs = contacts.pairs;
  const std::size_t to = std::min(pairs.size(), from + kRun);
  const auto& scripts = contacts.scripts;
  for (std::size_t i = from; i < to; ++i) {
    const PairRecord& p = pairs[i];
    if (!objects) {
      if (p.scriptsA.count) Prefetch(&scripts[p.scriptsA.first]);
      if (p.scriptsB.count) Prefetch(&scripts[p.scriptsB.first]);
      continue;
    }
    // Only asked for: each call looks its objects up again, checked. A call reads its script,
    // and only the table entry of the other side's collider (which it passes on): that entry
    // is brought close by looking the handle up, and the collider is not asked for.
    if (p.scriptsA.count) {
      Prefetch(scripts[p.scriptsA.first].Get());
      lookAheadSink ^= reinterpret_cast<std::uintptr_t>(p.b.Get());
    }
    if (p.scriptsB.count) {
      Prefetch(scripts[p.scriptsB.first].Get());
      lookAheadSink ^= reinterpret_cast<std::uintptr_t>(p.a.Get());
    }
  }
}

void PhysicsWorld::Impl::SendPair(EventKind kind, const PairRecord& p) {
  Send(kind, p.a, p.scriptsA, p.b, true);
  Send(kind, p.b, p.scriptsB, p.a, true);
}

void PhysicsWorld::Impl::SendEnd(const EndEvent& e) {
  if (e.stayA) Send(EventKind::End, e.a, e.scriptsA, e.b, e.stayB);
  if (e.stayB) Send(EventKind::End, e.b, e.scriptsB, e.a, e.stayA);
}

void PhysicsWorld::Impl::Send(EventKind kind, const Ref<Collider>& self, ScriptRun scripts,
                              const Ref<Collider>& other, bool needOtherLive) {
  // Every side that must be live was live at the snapshot. While nothing changed liveness
  // since, each still is: what a call uses (the script, the other collider) is reached through
  // its checked handle, and `self`, which it does not use, is looked up only once something
  // changed (it may then be gone, disabled, inactive or marked for removal).
  const auto live = [](const Collider* c) { return c && IsLive(*c); };
  // The scripts listed at this contact phase: those attached during the dispatch hear the
  // node's contacts from the next step on.
  for (std::uint32_t k = scripts.first; k < scripts.first + scripts.count; ++k) {
    if (!AsAtSnapshot() && !live(self.Get())) return;
    Script* script = contacts.scripts[k].Get();
    if (!script || !script->Enabled() || (!AsAtSnapshot() && script->MarkedForRemoval())) continue;
    Collider* o = other.Get();
    if (!o || (needOtherLive && !AsAtSnapshot() && !IsLive(*o))) return;
    // A call that throws ends with one error; the dispatch goes on.
    switch (kind) {
      case EventKind::Begin:
        CallScriptHook(*script, "OnContactBegin", [&] { script->OnContactBegin(*o); });
        break;
      case EventKind::Continue:
        CallScriptHook(*script, "OnContactContinue", [&] { script->OnContactContinue(*o); });
        break;
      case EventKind::End:
        CallScriptHook(*script, "OnContactEnd", [&] { script->OnContactEnd(*o); });
        break;
    }
  }
}
