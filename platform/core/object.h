#pragma once
// Liveness of engine objects. Every node, component and script registers in one process-wide
// slot table; a Ref<T> holds (slot, generation) and reads as empty once the object is gone,
// also after the engine that owned it has been destroyed.

#include <cstddef>
#include <cstdint>
#include <type_traits>

class Object;

namespace detail {
// One slot of the table: the object living in it and the generation that names it.
struct ObjectSlot {
  Object* object = nullptr;
  std::uint32_t generation = 0;
};
// The table's storage, read inline by every lookup (a Ref is checked at each use, so the check
// is kept to a bounds test and a generation compare). Written by Register and Unregister only.
// Slot 0 is never handed out, so id 0 reads as empty without a test of its own.
extern const ObjectSlot* objectSlots;
extern std::uint32_t objectSlotCount;

// Registers an object and returns its id (never 0).
std::uint64_t RegisterObject(Object* obj);
// Frees the slot; every id that named it reads as empty from now on.
void UnregisterObject(std::uint64_t id);
// The live object with this id, or nullptr.
inline Object* LookupObject(std::uint64_t id) {
  const auto index = static_cast<std::uint32_t>(id);
  if (index >= objectSlotCount) return nullptr;
  const ObjectSlot& s = objectSlots[index];
  return s.generation == static_cast<std::uint32_t>(id >> 32) ? s.object : nullptr;
}
}  // namespace detail

// Base of everything a Ref can point at.
class Object {
 public:
  Object() : id_(detail::RegisterObject(this)) {}
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() { detail::UnregisterObject(id_); }

  std::uint64_t ObjectId() const { return id_; }

 private:
  std::uint64_t id_;
};

// Weak, checked reference to an Object of class T. Empty when never set or once the object is
// destroyed. Never keep raw pointers across frames: keep a Ref and call Get() at each use.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* obj) : id_(obj ? static_cast<const Object*>(obj)->ObjectId() : 0) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.Get()) {}

  // The object, or nullptr when it is gone.
  T* Get() const { return static_cast<T*>(detail::LookupObject(id_)); }
  bool IsEmpty() const { return Get() == nullptr; }
  explicit operator bool() const { return Get() != nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  void Reset() { id_ = 0; }
  std::uint64_t Id() const { return id_; }

  // Equality of references: two empty references are equal, whatever they once named.
  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

 private:
  std::uint64_t id_ = 0;
};
