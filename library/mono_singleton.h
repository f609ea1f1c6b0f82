#pragma once
// Base of the game's global managers: the most recently created T is reached through
// T::Instance(). Access never searches the scene and never creates a manager; with no live T it
// logs "<T> is NULL" (every time) and returns nullptr.

#include <string>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/type_name.h"
#include "platform/scene/script.h"

template <class T>
class MonoSingleton : public Script {
 public:
  static T* Instance() {
    T* t = instance_.Get();
    if (t == nullptr) Log::Error(TypeName<T>() + " is NULL");
    return t;
  }

  // Fills the slot, then runs Init. A subclass overrides Init, never OnCreate.
  void OnCreate() final {
    instance_ = static_cast<T*>(this);
    Init();
  }

  // Creation-time work of a manager; runs once, before its first frame.
  virtual void Init() {}

 protected:
  MonoSingleton() = default;

 private:
  static inline Ref<T> instance_;
};
