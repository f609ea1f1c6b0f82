#pragma once
// The contact phase's records: the overlapping pairs in the order they began with their sides'
// handles, the index that finds a pair by key, the ends to dispatch, and by slot the pair count,
// the shape writes and the scripts that hear each collider's contacts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/scene/script.h"

namespace physics_detail {

// Asks for the cache line at p ahead of use (the contact phase's own arrays, read out of
// order).
inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

enum class EventKind : std::uint8_t { Begin, Continue, End };

// A side's listed scripts: a run of ContactLists::scripts.
struct ScriptRun {
  std::uint32_t first = 0, count = 0;
};

// One overlapping pair, kept in a flat array in the order the pairs began, with what its
// dispatch needs resolved: its sides' handles and listed scripts.
struct PairRecord {
  Ref<Collider> a, b;    // the sides, a the older (lower creation sequence)
  std::uint64_t key;     // the sides' creation sequences, a's in the high half
  std::uint32_t sa, sb;  // their slots, which name them while the pair is not dropped
  // Their scripts as listed when the pair began or the scripts were listed again since.
  ScriptRun scriptsA, scriptsB;
  std::uint8_t underBody;  // the sides under a body when it was last found (1: a, 2: b)
  bool dropped;            // ended outside a contact phase (a collider destroyed, a scene unloaded)
};

// An end to dispatch: of a pair that stopped overlapping or lost a side, or owed to the
// remaining side of a destroyed collider (then `b` is the destroyed collider's stand-in).
struct EndEvent {
  Ref<Collider> a, b;
  ScriptRun scriptsA, scriptsB;
  // The sides that stayed (live, and under a body if they were): they hear the end, and must
  // still be live at each of its calls.
  bool stayA, stayB;
  std::uint32_t before;  // dispatched before the pair at this position of the pair list
};

// What the contact phase keeps of a collider slot.
struct SlotContacts {
  std::uint32_t pairs = 0;  // pairs it is a side of, not dropped
  // The contact phase at which its pairs begin again (its size or centre was written before).
  std::uint32_t reBeginAt = 0;
  // Its scripts: those on its collider's node, not marked for removal, when the contact phase
  // last listed them.
  ScriptRun scripts;
};

// Pair key -> position in the pair array: open addressing with linear probing, rebuilt after
// each contact phase. Key 0 never occurs (creation sequences start at 1) and marks a free slot.
class PairIndex {
 public:
  static constexpr std::size_t kNone = ~std::size_t{0};

  void Rebuild(const std::vector<PairRecord>& pairs) {
    std::size_t capacity = 64;
    while (capacity < pairs.size() * 2) capacity <<= 1;
    if (slots_.size() < capacity || slots_.size() > capacity * 8)
      slots_.assign(capacity, Slot{});
    else
      std::fill(slots_.begin(), slots_.end(), Slot{});
    mask_ = slots_.size() - 1;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      std::size_t at = Hash(pairs[i].key) & mask_;
      while (slots_[at].key != 0) at = (at + 1) & mask_;
      slots_[at] = {pairs[i].key, i};
    }
  }

  // Asks for the slot where a search for `key` starts.
  void PrefetchFor(std::uint64_t key) const {
    if (!slots_.empty()) Prefetch(&slots_[Hash(key) & mask_]);
  }

  std::size_t Find(std::uint64_t key) const {
    if (slots_.empty()) return kNone;
    for (std::size_t at = Hash(key) & mask_;; at = (at + 1) & mask_) {
      if (slots_[at].key == key) return slots_[at].index;
      if (slots_[at].key == 0) return kNone;
    }
  }

 private:
  struct Slot {
    std::uint64_t key = 0;
    std::size_t index = 0;
  };
  static std::size_t Hash(std::uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<std::size_t>(k);
  }
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
};

// Everything the contact phase keeps from step to step.
struct ContactLists {
  std::vector<SlotContacts> bySlot;  // beside ColliderSlots, slot for slot
  std::vector<Ref<Script>> scripts;  // the listed scripts, slot after slot
  // The hierarchy version when they were listed (none yet: never a version).
  std::uint64_t listedAt = ~std::uint64_t{0};

  std::vector<PairRecord> pairs;  // in begin order
  PairIndex index;                // of `pairs`
  std::uint32_t phase = 0;        // contact phases so far
  // The latest contact phase at which some slot's pairs begin again (its reBeginAt).
  std::uint32_t reBeginsAt = 0;
  // Ends owed to the remaining side of pairs whose other collider was destroyed, dispatched
  // first at the next contact phase.
  std::vector<EndEvent> owedEnds;

  // Of the latest contact phase: its ends in dispatch order, and where in `pairs` the pairs
  // that began in it start (those before continue).
  std::vector<EndEvent> ends;
  std::size_t begunFrom = 0;

  // Scratch of the contact phase, reused from step to step: the overlapping pairs found (by
  // key and slots, lower creation first, with the sides under a body); by position in `pairs`
  // what the phase found of each (0: not found, else 1 + the sides under a body); the pairs
  // that begin.
  struct Found {
    std::uint64_t key;
    std::uint32_t a, b;
    std::uint8_t underBody;
  };
  std::vector<Found> found;
  std::vector<std::uint8_t> seen;
  std::vector<PairRecord> fresh, reBegun;
};

}  // namespace physics_detail
