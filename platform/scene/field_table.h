#pragma once
// Tables of tunable fields. Each script, component and plain record describes its fields once:
//
//   static void DescribeFields(FieldTableBuilder<Tree>& b) {
//     b.Field("lifeTime", &Tree::lifeTime).Field("source", &Tree::source, kRequired);
//   }
//
// The same table serves scene loading, the component copy of the library, the save utility and
// the front end's inspector. A script class lists its bindable operations in the same place
// (operation_table.h).

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/core/quat.h"
#include "platform/core/type_name.h"
#include "platform/core/vec2.h"
#include "platform/core/vec3.h"
#include "platform/scene/operation_table.h"

class SceneNode;
class Component;
struct ClassInfo;
struct FieldTable;
template <class T>
const ClassInfo& ClassInfoOf();

enum FieldFlags : unsigned {
  kNoFlags = 0,
  kRequired = 1,       // a reference or asset the scene must fill
  kNotSerialised = 2,  // listed (inspector) but neither loaded, copied nor saved
};

enum class FieldKind : std::uint8_t {
  Bool,
  Int,
  Float,
  String,
  Vec2,
  Vec3,
  Color,
  Quat,
  Enum,
  NodeRef,
  ComponentRef,
  Asset,
  List,
  Record
};

// The declared values of an enumeration and their names. A file may write a value by name or by
// number; a name or a number that is not declared fails the read. An enumeration whose
// behaviour covers every number (a mask whose undeclared numbers mean "all axes") sets `open`:
// then any number in int range reads, while names must still be declared.
struct EnumNames {
  std::vector<std::pair<std::string, int>> values;
  bool open = false;
};

// How one C++ type is read, written and copied. One instance per type, built by FieldTypeOf<M>.
struct FieldType {
  FieldKind kind;
  std::string name;
  void (*copy)(void* dst, const void* src) = nullptr;
  // Enum: value as int.
  int (*getInt)(const void*) = nullptr;
  void (*setInt)(void*, int) = nullptr;
  const EnumNames* enumNames = nullptr;
  // NodeRef, ComponentRef: the referenced object.
  Object* (*getRef)(const void*) = nullptr;
  void (*setRef)(void*, Object*) = nullptr;
  const ClassInfo& (*refClass)() = nullptr;  // ComponentRef only
  // Asset: path get / load-and-set (false with a message on failure).
  std::string (*getAssetPath)(const void*) = nullptr;
  bool (*loadAsset)(void*, const std::string& path, std::string& error) = nullptr;
  // List.
  const FieldType* element = nullptr;
  std::size_t (*size)(const void*) = nullptr;
  void (*resize)(void*, std::size_t) = nullptr;
  void* (*at)(void*, std::size_t) = nullptr;
  // Record.
  const FieldTable& (*record)() = nullptr;
};

struct FieldInfo {
  std::string name;
  const FieldType* type = nullptr;
  std::function<void*(void*)> access;  // object (as its own class) -> field address
  unsigned flags = kNoFlags;

  bool Required() const { return (flags & kRequired) != 0; }
  bool Serialised() const { return (flags & kNotSerialised) == 0; }
};

struct FieldTable {
  std::vector<FieldInfo> fields;
  const FieldInfo* Find(const std::string& name) const {
    for (const auto& f : fields)
      if (f.name == name) return &f;
    return nullptr;
  }
};

template <class T>
const FieldType& FieldTypeOf();

template <class T>
class FieldTableBuilder {
 public:
  // `operations`: where Operation() adds; null for plain records, which have none.
  explicit FieldTableBuilder(FieldTable& table, OperationTable* operations = nullptr)
      : table_(table), operations_(operations) {}

  // Adds a member field.
  template <class M>
  FieldTableBuilder& Field(std::string name, M T::*member, unsigned flags = kNoFlags) {
    table_.fields.push_back(FieldInfo{
        std::move(name), &FieldTypeOf<M>(),
        [member](void* obj) -> void* { return &(static_cast<T*>(obj)->*member); }, flags});
    return *this;
  }

  // Adds a bindable operation without argument (`void F()`) or with a node (`void F(SceneNode&)`).
  template <class U>
  requires std::is_base_of_v<U, T> FieldTableBuilder& Operation(std::string name, void (U::*fn)()) {
    return AddOperation(std::move(name), OperationArgument::None,
                        [fn](void* obj, SceneNode*) { (static_cast<T*>(obj)->*fn)(); });
  }
  template <class U>
  requires std::is_base_of_v<U, T> FieldTableBuilder& Operation(std::string name,
                                                                void (U::*fn)(SceneNode&)) {
    return AddOperation(std::move(name), OperationArgument::Node,
                        [fn](void* obj, SceneNode* node) { (static_cast<T*>(obj)->*fn)(*node); });
  }

  // Adds the fields (and the operations) of a base class, first.
  template <class Base>
  requires std::is_base_of_v<Base, T> FieldTableBuilder& Inherit() {
    FieldTable base;
    OperationTable baseOperations;
    FieldTableBuilder<Base> b(base, operations_ ? &baseOperations : nullptr);
    Base::DescribeFields(b);
    for (auto& f : base.fields) {
      auto inner = f.access;
      f.access = [inner](void* obj) -> void* {
        return inner(static_cast<Base*>(static_cast<T*>(obj)));
      };
      table_.fields.push_back(std::move(f));
    }
    for (auto& op : baseOperations.operations) {
      auto inner = op.call;
      AddOperation(std::move(op.name), op.argument, [inner](void* obj, SceneNode* node) {
        inner(static_cast<Base*>(static_cast<T*>(obj)), node);
      });
    }
    return *this;
  }

 private:
  FieldTableBuilder& AddOperation(std::string name, OperationArgument argument,
                                  std::function<void(void*, SceneNode*)> call) {
    assert(operations_ && "only script and component classes have operations");
    assert(!operations_->Find(name) && "an operation name is listed once per class");
    operations_->operations.push_back(OperationInfo{std::move(name), argument, std::move(call)});
    return *this;
  }

  FieldTable& table_;
  OperationTable* operations_;
};

// The field table of a plain record type (a struct with DescribeFields that is no component).
template <class T>
const FieldTable& RecordTableOf() {
  static const FieldTable table = [] {
    FieldTable t;
    FieldTableBuilder<T> b(t);
    T::DescribeFields(b);
    return t;
  }();
  return table;
}

// Reference to a shared asset (template, sprite, material) by asset path. T provides
//   static std::shared_ptr<const T> LoadAsset(const std::string& path, std::string& error);
template <class T>
class AssetRef {
 public:
  AssetRef() = default;
  AssetRef(std::shared_ptr<const T> asset, std::string path)
      : asset_(std::move(asset)), path_(std::move(path)) {}
  const T* Get() const { return asset_.get(); }
  const T* operator->() const { return asset_.get(); }
  explicit operator bool() const { return asset_ != nullptr; }
  bool IsEmpty() const { return asset_ == nullptr; }
  const std::string& Path() const { return path_; }
  const std::shared_ptr<const T>& Shared() const { return asset_; }

 private:
  std::shared_ptr<const T> asset_;
  std::string path_;
};

namespace detail {
// The first component on `node` that is an instance of `cls`, or nullptr.
Component* FindComponentOn(SceneNode* node, const ClassInfo& cls);
// Down-casts of a referenced object (defined where the classes are complete).
SceneNode* AsNode(Object* o);
Component* AsComponent(Object* o);

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsAssetRef : std::false_type {};
template <class T>
struct IsAssetRef<AssetRef<T>> : std::true_type {
  using Asset = T;
};

template <class M>
FieldType MakeFieldType() {
  FieldType t{};
  t.copy = [](void* d, const void* s) { *static_cast<M*>(d) = *static_cast<const M*>(s); };
  if constexpr (std::is_same_v<M, bool>) {
    t.kind = FieldKind::Bool, t.name = "bool";
  } else if constexpr (std::is_same_v<M, int>) {
    t.kind = FieldKind::Int, t.name = "int";
  } else if constexpr (std::is_same_v<M, float>) {
    t.kind = FieldKind::Float, t.name = "float";
  } else if constexpr (std::is_same_v<M, std::string>) {
    t.kind = FieldKind::String, t.name = "string";
  } else if constexpr (std::is_same_v<M, Vec2>) {
    t.kind = FieldKind::Vec2, t.name = "Vec2";
  } else if constexpr (std::is_same_v<M, Vec3>) {
    t.kind = FieldKind::Vec3, t.name = "Vec3";
  } else if constexpr (std::is_same_v<M, Color>) {
    t.kind = FieldKind::Color, t.name = "Color";
  } else if constexpr (std::is_same_v<M, Quat>) {
    t.kind = FieldKind::Quat, t.name = "Quat";
  } else if constexpr (std::is_enum_v<M>) {
    t.kind = FieldKind::Enum, t.name = TypeName<M>();
    t.getInt = [](const void* p) { return static_cast<int>(*static_cast<const M*>(p)); };
    t.setInt = [](void* p, int v) { *static_cast<M*>(p) = static_cast<M>(v); };
    if constexpr (requires(M * m) { EnumNamesOf(m); })
      t.enumNames = &EnumNamesOf(static_cast<M*>(nullptr));
  } else if constexpr (IsRef<M>::value) {
    using Target = typename IsRef<M>::Target;
    t.getRef = [](const void* p) -> Object* { return static_cast<const M*>(p)->Get(); };
    if constexpr (std::is_same_v<Target, SceneNode>) {
      t.kind = FieldKind::NodeRef, t.name = "SceneNode";
      t.setRef = [](void* p, Object* o) { *static_cast<M*>(p) = M(AsNode(o)); };
    } else {
      t.kind = FieldKind::ComponentRef, t.name = TypeName<Target>();
      t.refClass = &ClassInfoOf<Target>;
      t.setRef = [](void* p, Object* o) {
        *static_cast<M*>(p) = M(dynamic_cast<Target*>(AsComponent(o)));
      };
    }
  } else if constexpr (IsAssetRef<M>::value) {
    using A = typename IsAssetRef<M>::Asset;
    t.kind = FieldKind::Asset, t.name = TypeName<A>();
    t.getAssetPath = [](const void* p) { return static_cast<const M*>(p)->Path(); };
    t.loadAsset = [](void* p, const std::string& path, std::string& error) {
      if (path.empty()) {
        *static_cast<M*>(p) = M();
        return true;
      }
      auto asset = A::LoadAsset(path, error);
      if (!asset) return false;
      *static_cast<M*>(p) = M(std::move(asset), path);
      return true;
    };
  } else if constexpr (IsVector<M>::value) {
    using E = typename IsVector<M>::Element;
    t.kind = FieldKind::List;
    t.element = &FieldTypeOf<E>();
    t.name = "List<" + t.element->name + ">";
    t.size = [](const void* p) { return static_cast<const M*>(p)->size(); };
    t.resize = [](void* p, std::size_t n) { static_cast<M*>(p)->resize(n); };
    t.at = [](void* p, std::size_t i) -> void* { return &(*static_cast<M*>(p))[i]; };
  } else if constexpr (requires(FieldTableBuilder<M> & b) { M::DescribeFields(b); }) {
    t.kind = FieldKind::Record, t.name = TypeName<M>();
    t.record = &RecordTableOf<M>;
  } else {
    static_assert(sizeof(M) == 0, "type has no field description");
  }
  return t;
}
}  // namespace detail

template <class T>
const FieldType& FieldTypeOf() {
  static const FieldType type = detail::MakeFieldType<T>();
  return type;
}

// Reference fields name ClassInfoOf<T> of their target class: its definition must be visible in
// every file that describes fields, or optimised builds are left without an instance of it.
#include "platform/scene/class_info.h"
