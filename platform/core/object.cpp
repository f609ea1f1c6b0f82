#include "platform/core/object.h"

#include <vector>

namespace detail {
namespace {

struct Slot {
  std::uint32_t generation = 0;
  Object* object = nullptr;
};

struct SlotTable {
  std::vector<Slot> slots{Slot{}};  // slot 0 stays empty so that id 0 means "no object"
  std::vector<std::uint32_t> free;
};

// Leaked on purpose: the table must outlive every engine and every static Ref.
SlotTable& Table() {
  static SlotTable* table = new SlotTable();
  return *table;
}

constexpr std::uint64_t Pack(std::uint32_t index, std::uint32_t generation) {
  return (std::uint64_t{generation} << 32) | index;
}

}  // namespace

std::uint64_t RegisterObject(Object* obj) {
  SlotTable& t = Table();
  std::uint32_t index;
  if (!t.free.empty()) {
    index = t.free.back();
    t.free.pop_back();
  } else {
    index = static_cast<std::uint32_t>(t.slots.size());
    t.slots.emplace_back();
  }
  Slot& s = t.slots[index];
  s.object = obj;
  return Pack(index, s.generation);
}

void UnregisterObject(std::uint64_t id) {
  SlotTable& t = Table();
  const auto index = static_cast<std::uint32_t>(id);
  Slot& s = t.slots[index];
  s.object = nullptr;
  ++s.generation;  // every outstanding id of this slot now mismatches
  t.free.push_back(index);
}

Object* LookupObject(std::uint64_t id) {
  const SlotTable& t = Table();
  const auto index = static_cast<std::uint32_t>(id);
  if (index >= t.slots.size()) return nullptr;
  const Slot& s = t.slots[index];
  return s.generation == static_cast<std::uint32_t>(id >> 32) ? s.object : nullptr;
}

}  // namespace detail
