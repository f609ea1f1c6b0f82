#pragma once
// The contact phase's records: the overlapping pairs in the order they began with their sides'
// handles and, apart, one state byte each; the index that finds a pair by key; the ends to
// dispatch; and by slot the pair count, the shape writes and the scripts that hear each
// collider's contacts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/prefetch_internal.h"
#include "platform/scene/script.h"

namespace physics_detail {

enum class EventKind : std::uint8_t { Begin, Continue, End };

// A side's listed scripts: a run of ContactLists::scripts.
struct ScriptRun {
  std::uint32_t first = 0, count = 0;
};

// One pair, kept in a flat array in the order the pairs began, with what its dispatch needs
// resolved: its sides' handles and listed scripts. What changes from phase to phase lies in its
// state byte (PairState).
struct PairRecord {
  Ref<Collider> a, b;    // the sides, a the older (lower creation sequence)
  std::uint64_t key;     // the sides' creation sequences, a's in the high half
  std::uint32_t sa, sb;  // their slots, which name them while the pair is not gone
  // Their scripts as listed when the pair began or the scripts were listed again since.
  ScriptRun scriptsA, scriptsB;
};
static_assert(sizeof(PairRecord) == 48);

// A pair's state byte, by its position in the pair list.
namespace PairState {
// The sides under a body when it was last found.
constexpr std::uint8_t kAUnderBody = 1, kBUnderBody = 2, kUnderBody = 3;
constexpr std::uint8_t kFound = 4;  // found overlapping by the current contact phase
// Ended (in a contact phase, or outside one: a collider destroyed, a scene unloaded) or begun
// again further on: its place stays empty until the list is compacted.
constexpr std::uint8_t kGone = 8;
}  // namespace PairState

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

// Pair key -> the latest position in the pair array where a pair of that key began: open
// addressing with linear probing. A key stays when its pair is gone (its position then holds a
// gone pair, or one of that key that began again) until the index is emptied when the list is
// compacted. Key 0 never occurs (creation sequences start at 1) and marks a free slot.
class PairIndex {
 public:
  static constexpr std::size_t kNone = ~std::size_t{0};

  // Empties the index, with room for `keys` keys.
  void Reset(std::size_t keys) {
    std::size_t capacity = 64;
    while (capacity < keys * 2) capacity <<= 1;
    if (slots_.size() < capacity || slots_.size() > capacity * 8)
      slots_.assign(capacity, Slot{});
    else
      std::fill(slots_.begin(), slots_.end(), Slot{});
    mask_ = slots_.size() - 1;
    count_ = 0;
  }

  // True when `more` keys can be added with the index at most half full.
  bool Fits(std::size_t more) const { return (count_ + more) * 2 <= slots_.size(); }

  // The position of `key` becomes `at`; a key not held is added (it must fit).
  void Set(std::uint64_t key, std::size_t at) {
    std::size_t i = Hash(key) & mask_;
    while (slots_[i].key != 0 && slots_[i].key != key) i = (i + 1) & mask_;
    if (slots_[i].key == 0) ++count_;
    slots_[i] = {key, at};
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
  std::size_t count_ = 0;  // keys held
};

// Everything the contact phase keeps from step to step.
struct ContactLists {
  std::vector<SlotContacts> bySlot;  // beside ColliderSlots, slot for slot
  std::vector<Ref<Script>> scripts;  // the listed scripts, slot after slot
  // The hierarchy version when they were listed (none yet: never a version).
  std::uint64_t listedAt = ~std::uint64_t{0};

  // In begin order, gone ones included until the list is compacted (when they pass a quarter
  // of it or the index has no room for the pairs that begin).
  std::vector<PairRecord> pairs;
  std::vector<std::uint8_t> pairState;  // by position in `pairs`: PairState bits
  std::size_t gone = 0;                 // pairs in `pairs` that are gone
  PairIndex index;                      // of `pairs`
  std::uint32_t phase = 0;              // contact phases so far
  // The latest contact phase at which some slot's pairs begin again (its reBeginAt).
  std::uint32_t reBeginsAt = 0;
  // Ends owed to the remaining side of pairs whose other collider was destroyed, dispatched
  // first at the next contact phase.
  std::vector<EndEvent> owedEnds;

  // Of the latest contact phase: its ends in dispatch order, and where in `pairs` the pairs
  // that began in it start (those before that are not gone continue).
  std::vector<EndEvent> ends;
  std::size_t begunFrom = 0;

  // Scratch of the contact phase, reused from step to step: the overlapping pairs found (by
  // key and slots, lower creation first, with the sides under a body: PairState bits), and the
  // positions among them of those that begin; the pairs that begin, new ones and those begun
  // again by a shape write; the positions in `pairs` of those that end.
  struct Found {
    std::uint64_t key;
    std::uint32_t a, b;
    std::uint8_t underBody;
  };
  struct Begun {
    PairRecord pair;
    std::uint8_t underBody;
  };
  std::vector<Found> found;
  std::vector<std::uint32_t> begins;
  std::vector<Begun> fresh, reBegun;
  std::vector<std::uint32_t> endsAt;
};

}  // namespace physics_detail
