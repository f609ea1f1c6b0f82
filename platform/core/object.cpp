#include "platform/core/object.h"

#include <vector>

namespace detail {

const ObjectSlot* objectSlots = nullptr;
std::uint32_t objectSlotCount = 0;

namespace {

struct SlotTable {
  std::vector<ObjectSlot> slots{ObjectSlot{}};  // slot 0 stays empty: id 0 means "no object"
  std::vector<std::uint32_t> free;

  // Points the inline lookup at the storage, which moves when the table grows.
  void Publish() {
    objectSlots = slots.data();
    objectSlotCount = static_cast<std::uint32_t>(slots.size());
  }
};

// Leaked on purpose: the table must outlive every engine and every static Ref.
SlotTable& Table() {
  static SlotTable* table = [] {
    auto* t = new SlotTable();
    t->Publish();
    return t;
  }();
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
    t.Publish();
  }
  ObjectSlot& s = t.slots[index];
  s.object = obj;
  return Pack(index, s.generation);
}

void UnregisterObject(std::uint64_t id) {
  SlotTable& t = Table();
  const auto index = static_cast<std::uint32_t>(id);
  ObjectSlot& s = t.slots[index];
  s.object = nullptr;
  ++s.generation;  // every outstanding id of this slot now mismatches
  t.free.push_back(index);
}

}  // namespace detail
