#pragma once
// Description of a component or script class: its name, its execution order, how to create
// it by name (scene files) and its table of tunable fields.

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/type_name.h"
#include "platform/scene/field_table.h"
#include "platform/scene/load_check.h"
#include "platform/scene/operation_table.h"
#include "platform/scene/script.h"

class Component;

// The per-frame hooks a script class overrides; the frame calls only those.
enum HookBits : unsigned { kHookPhysicsStep = 1, kHookFrame = 2, kHookAfterFrame = 4 };

struct ClassInfo {
  std::string name;        // namespace-qualified class name
  int executionOrder = 0;  // lower runs first
  bool isScript = false;
  unsigned hooks = 0;                                  // HookBits of the overridden per-frame hooks
  std::function<std::unique_ptr<Component>()> create;  // empty for abstract classes
  bool (*isInstance)(const Component*) = nullptr;      // the object is a T (or derived)
  void* (*self)(Component*) = nullptr;                 // Component* -> T* as void*
  // The class's check of its loaded fields (load_check.h), or nullptr when it has none.
  void (*checkLoaded)(Component*, LoadCheck&) = nullptr;
  FieldTable fields;
  OperationTable operations;  // what scene content may bind to a control
};

namespace detail {
template <class T>
ClassInfo BuildClassInfo();
}

// The description of class T, built at first use.
template <class T>
const ClassInfo& ClassInfoOf() {
  static const ClassInfo info = detail::BuildClassInfo<T>();
  return info;
}

// Registry of the classes scene files may name.
namespace ClassRegistry {
void Add(const ClassInfo& info);
// The class registered under `name` (its full name, or the name without namespaces).
const ClassInfo* Find(std::string_view name);
template <class T>
void Register() {
  Add(ClassInfoOf<T>());
}
}  // namespace ClassRegistry

namespace detail {
template <class T>
ClassInfo BuildClassInfo() {
  ClassInfo info;
  info.name = TypeName<T>();
  if constexpr (requires { T::kExecutionOrder; }) info.executionOrder = T::kExecutionOrder;
  info.isScript = std::is_base_of_v<Script, T>;
  if constexpr (std::is_base_of_v<Script, T>) {
    // A member pointer's class is the class that declares the function, so a hook that no class
    // between Script and T overrides still names Script.
    using Hook = void (Script::*)();
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), Hook>)
      info.hooks |= kHookPhysicsStep;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), Hook>) info.hooks |= kHookFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnAfterFrame), Hook>) info.hooks |= kHookAfterFrame;
  }
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
    info.create = [] { return std::unique_ptr<Component>(new T()); };
  }
  info.isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
  info.self = [](Component* c) -> void* { return static_cast<T*>(c); };
  if constexpr (requires(T & t, LoadCheck & check) { t.CheckLoadedFields(check); }) {
    info.checkLoaded = [](Component* c, LoadCheck& check) {
      static_cast<T*>(c)->CheckLoadedFields(check);
    };
  }
  if constexpr (requires(FieldTableBuilder<T> & b) { T::DescribeFields(b); }) {
    FieldTableBuilder<T> b(info.fields, &info.operations);
    T::DescribeFields(b);
  }
  return info;
}
}  // namespace detail
