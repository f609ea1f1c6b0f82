/*
 * Converts objects to and from JSON by walking a FieldTable: the table supplies a name, a
 * FieldType and an address, and the code switches on the type's kind. Reading enters at
 * ReadFields, passes through ReadRecord to ReadValue, and comes back to ReadValue for list
 * elements and nested records. The path string grows by one segment per level on the way down, so
 * the first failure, which ends the whole read, can say where it happened. Writing mirrors this
 * with WriteFields and WriteValue calling each other. JsonTooDeepAt stands apart, since it scans
 * raw text before a parser runs.
 */
#include "platform/scene/field_json.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/scene/class_info.h"
#include "platform/scene/field_table.h"
#include "platform/scene/scene_node.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// The result is false in every case, so a reader can report and leave with a single return. An
// empty path means the root value and is shown as "/".
bool Fail(std::string& error, const std::string& path, const std::string& what) {
  error = (path.empty() ? std::string("/") : path) + ": " + what;
  return false;
}

bool Expected(std::string& error, const std::string& path, const FieldType& t) {
  return Fail(error, path, "expected " + t.name);
}

// Reads a fixed number of floats from an array, or from an object with the given keys.
bool ReadFloats(const json& j, const char* const* keys, std::size_t required, std::size_t count,
                float* out) {
  // The array form may stop early once the required count is reached, and the missing trailing
  // entries of out keep what the caller put there. A failure can leave out partly written, so
  // callers pass a scratch array and not the field itself.
  if (j.is_array()) {
    if (j.size() < required || j.size() > count) return false;
    for (std::size_t i = 0; i < j.size(); ++i)
      if (!ReadJsonFloat(j[i], out[i])) return false;
    return true;
  }
  if (j.is_object()) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < count; ++i) {
      auto it = j.find(keys[i]);
      if (it == j.end()) continue;
      if (!ReadJsonFloat(*it, out[i])) return false;
      ++seen;
    }
    // Comparing with the object's size rejects unknown keys: for a Vec2, {"x":1,"y":2,"z":3} gives
    // seen = 2 against a size of 3 and fails.
    return seen == j.size() && seen >= required;
  }
  return false;
}

// Kept apart from a plain false because a value that is no integer may still be an enumeration's
// name, while one out of range is an error at once.
enum class IntRead { Ok, NotAnInteger, OutOfRange };

// A JSON integer that an int holds. Integers above the signed 64-bit range arrive unsigned.
IntRead ReadInt(const json& j, int& out) {
  // This test must come first, because is_number_integer is also true for unsigned values. Read as
  // a signed 64-bit number, 18446744073709551615 would turn into -1 and pass the range check
  // below.
  if (j.is_number_unsigned()) {
    const auto v = j.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return IntRead::OutOfRange;
    out = static_cast<int>(v);
    return IntRead::Ok;
  }
  if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      return IntRead::OutOfRange;
    out = static_cast<int>(v);
    return IntRead::Ok;
  }
  // Numbers with a fraction or exponent land here too: 2.0 is stored as floating point and is not
  // taken as 2.
  return IntRead::NotAnInteger;
}

// An enumeration written by the name of its value.
bool ReadEnumName(const json& j, const FieldType& t, void* p, const std::string& path,
                  std::string& error) {
  // An enumeration without a names table can be given only as a number, so a string fails here
  // with the same message as a value of the wrong type.
  if (!j.is_string() || !t.enumNames) return Expected(error, path, t);
  const auto& text = j.get_ref<const std::string&>();
  for (const auto& [name, value] : t.enumNames->values)
    if (name == text) {
      t.setInt(p, value);
      return true;
    }
  return Fail(error, path, "unknown " + t.name + " value \"" + text + "\"");
}

// Whether `v` is a value an enumeration field may hold: any number for an enumeration without
// a names table or an open one, else one of the declared values.
bool DeclaredEnumValue(const FieldType& t, int v) {
  if (!t.enumNames || t.enumNames->open) return true;
  for (const auto& entry : t.enumNames->values)
    if (entry.second == v) return true;
  return false;
}

// Int and Enum: an integer in int range; an enumeration also by name, and only a declared value.
bool ReadInteger(const json& j, const FieldType& t, void* p, const std::string& path,
                 std::string& error) {
  int v = 0;
  switch (ReadInt(j, v)) {
    case IntRead::OutOfRange:
      return Fail(error, path, "integer out of range");
    case IntRead::NotAnInteger:
      // The name lookup also produces the error for values that are neither integer nor string,
      // such as 2.5 or true.
      if (t.kind == FieldKind::Enum) return ReadEnumName(j, t, p, path, error);
      return Expected(error, path, t);
    case IntRead::Ok:
      break;
  }
  if (t.kind != FieldKind::Enum) {
    *static_cast<int*>(p) = v;
    return true;
  }
  // Checked before setInt, so a rejected number leaves the field unchanged.
  if (!DeclaredEnumValue(t, v))
    return Fail(error, path, std::to_string(v) + " is not a value of " + t.name);
  t.setInt(p, v);
  return true;
}

const char* const kXyzw[] = {"x", "y", "z", "w"};
const char* const kRgba[] = {"r", "g", "b", "a"};

// Vec2, Vec3 and Color: an array of numbers or an object of named components.
bool ReadVector(const json& j, const FieldType& t, void* p, const std::string& path,
                std::string& error) {
  // The last default matters only for Color: [1, 0.5, 0] fills three entries and leaves alpha at
  // 1.
  float v[4] = {0, 0, 0, 1};
  if (t.kind == FieldKind::Vec2) {
    if (!ReadFloats(j, kXyzw, 2, 2, v)) return Expected(error, path, t);
    *static_cast<Vec2*>(p) = {v[0], v[1]};
  } else if (t.kind == FieldKind::Vec3) {
    if (!ReadFloats(j, kXyzw, 3, 3, v)) return Expected(error, path, t);
    *static_cast<Vec3*>(p) = {v[0], v[1], v[2]};
  } else {
    if (!ReadFloats(j, kRgba, 3, 4, v)) return Expected(error, path, t);
    *static_cast<Color*>(p) = {v[0], v[1], v[2], v[3]};
  }
  return true;
}

// Euler angles in degrees [x, y, z], or the components {"x","y","z","w"}.
bool ReadRotation(const json& j, void* p, const std::string& path, std::string& error) {
  float v[4] = {0, 0, 0, 1};
  // The explicit size test keeps arrays for Euler angles; an array of four numbers falls through
  // to the error and is not read as a quaternion.
  if (j.is_array() && j.size() == 3 && ReadFloats(j, kXyzw, 3, 3, v)) {
    *static_cast<Quat*>(p) = Quat::Euler(v[0], v[1], v[2]);
    return true;
  }
  // All four components are needed here. The result is normalised, so hand-edited or rounded
  // components need not have length one.
  if (j.is_object() && ReadFloats(j, kXyzw, 4, 4, v)) {
    *static_cast<Quat*>(p) = Quat{v[0], v[1], v[2], v[3]}.Normalized();
    return true;
  }
  return Fail(error, path, "expected Euler angles [x, y, z] or a quaternion");
}

// NodeRef and ComponentRef: the id of a node of the file, or null. With no resolver the field
// is left as it is.
bool ReadReference(const json& j, const FieldType& t, void* p, const RefResolver* refs,
                   const std::string& path, std::string& error) {
  // Leaves before looking at the value, so neither its form nor its id is checked when there is no
  // resolver.
  if (!refs) return true;
  if (j.is_null()) {
    t.setRef(p, nullptr);
    return true;
  }
  if (!j.is_string()) return Fail(error, path, "expected the id of a node");
  const auto& id = j.get_ref<const std::string&>();
  SceneNode* node = refs->FindNode(id);
  if (!node) return Fail(error, path, "no node with id \"" + id + "\"");
  if (t.kind == FieldKind::NodeRef) {
    t.setRef(p, node);
    return true;
  }
  // The file names only the node; the field's target class picks the component. With several
  // matching components on the node, the first one is taken.
  Component* c = detail::FindComponentOn(node, t.refClass());
  if (!c) return Fail(error, path, "node \"" + id + "\" has no " + t.refClass().name);
  t.setRef(p, c);
  return true;
}

bool ReadAsset(const json& j, const FieldType& t, void* p, const std::string& path,
               std::string& error) {
  // An empty path makes loadAsset store an empty reference and succeed, so null clears the field.
  if (j.is_null()) return t.loadAsset(p, std::string(), error);
  if (!j.is_string()) return Fail(error, path, "expected an asset path");
  // The loader's message goes into its own string so that Fail can put the JSON path in front of
  // it.
  std::string why;
  if (!t.loadAsset(p, j.get<std::string>(), why)) return Fail(error, path, why);
  return true;
}

// Declared ahead because lists and records call it for their parts while it calls them.
bool ReadValue(const json& j, const FieldType& type, void* field, const RefResolver* refs,
               const std::string& path, std::string& error);

bool ReadList(const json& j, const FieldType& t, void* p, const RefResolver* refs,
              const std::string& path, std::string& error) {
  if (!j.is_array()) return Expected(error, path, t);
  // Resized before any element is read, so the addresses from at() stay valid through the loop.
  // Elements already present are kept, not reset: a record element whose JSON omits a field keeps
  // that field's earlier value. If an element fails, the list stays at its new length with the
  // earlier elements already replaced.
  t.resize(p, j.size());
  for (std::size_t i = 0; i < j.size(); ++i)
    if (!ReadValue(j[i], *t.element, t.at(p, i), refs, path + "/" + std::to_string(i), error))
      return false;
  return true;
}

// Driven by the keys in the file, not by the table, so a field the file omits keeps its current
// value and is not reported.
bool ReadRecord(const json& j, const FieldTable& table, void* obj, const RefResolver* refs,
                const std::string& path, std::string& error) {
  if (!j.is_object()) return Fail(error, path, "expected an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const FieldInfo* f = table.Find(it.key());
    // Built before the checks, so an unknown key is reported at its own position. Starting from an
    // empty path, element 2 of a field "points" ends up as "/points/2".
    const std::string sub = path + "/" + it.key();
    // A field marked kNotSerialised is listed in the table but is refused here just like a
    // misspelt name.
    if (!f || !f->Serialised()) return Fail(error, sub, "unknown field \"" + it.key() + "\"");
    if (!ReadValue(*it, *f->type, f->access(obj), refs, sub, error)) return false;
  }
  return true;
}

// Field types nest only as deep as their C++ types do, whatever the file holds.
bool ReadValue(const json& j, const FieldType& t, void* p, const RefResolver* refs,
               const std::string& path, std::string& error) {
  switch (t.kind) {
    case FieldKind::Bool:
      if (!j.is_boolean()) return Expected(error, path, t);
      *static_cast<bool*>(p) = j.get<bool>();
      return true;
    case FieldKind::Int:
    case FieldKind::Enum:
      return ReadInteger(j, t, p, path, error);
    case FieldKind::Float:
      // ReadJsonFloat writes only on success, so the field can be passed directly without a
      // temporary.
      if (!ReadJsonFloat(j, *static_cast<float*>(p))) return Expected(error, path, t);
      return true;
    case FieldKind::String:
      if (!j.is_string()) return Expected(error, path, t);
      *static_cast<std::string*>(p) = j.get<std::string>();
      return true;
    case FieldKind::Vec2:
    case FieldKind::Vec3:
    case FieldKind::Color:
      return ReadVector(j, t, p, path, error);
    case FieldKind::Quat:
      return ReadRotation(j, p, path, error);
    case FieldKind::NodeRef:
    case FieldKind::ComponentRef:
      return ReadReference(j, t, p, refs, path, error);
    case FieldKind::Asset:
      return ReadAsset(j, t, p, path, error);
    case FieldKind::List:
      return ReadList(j, t, p, refs, path, error);
    case FieldKind::Record:
      return ReadRecord(j, t.record(), p, refs, path, error);
  }
  // Each declared kind returns inside the switch. Leaving out a default label lets compilers warn
  // when a new kind has no case.
  return Fail(error, path, "unsupported field type");
}

ordered_json WriteValue(const FieldType& t, const void* p) {
  switch (t.kind) {
    case FieldKind::Bool:
      return *static_cast<const bool*>(p);
    case FieldKind::Int:
      return *static_cast<const int*>(p);
    case FieldKind::Float:
      return *static_cast<const float*>(p);
    case FieldKind::String:
      return *static_cast<const std::string*>(p);
    case FieldKind::Vec2: {
      auto v = *static_cast<const Vec2*>(p);
      // nlohmann turns a braced list of pairs that start with a string into an object, and
      // ordered_json keeps the keys in the order written.
      return {{"x", v.x}, {"y", v.y}};
    }
    case FieldKind::Vec3: {
      auto v = *static_cast<const Vec3*>(p);
      return {{"x", v.x}, {"y", v.y}, {"z", v.z}};
    }
    case FieldKind::Color: {
      auto c = *static_cast<const Color*>(p);
      return {{"r", c.r}, {"g", c.g}, {"b", c.b}, {"a", c.a}};
    }
    case FieldKind::Quat: {
      auto q = *static_cast<const Quat*>(p);
      return {{"x", q.x}, {"y", q.y}, {"z", q.z}, {"w", q.w}};
    }
    case FieldKind::Enum:
      // Written as the number even when the value has a name; ReadInteger accepts that number back
      // if it is declared or the enumeration is open.
      return t.getInt(p);
    case FieldKind::NodeRef:
    case FieldKind::ComponentRef: {
      const Object* o = t.getRef(p);
      return o ? ordered_json(o->ObjectId()) : ordered_json(nullptr);
    }
    case FieldKind::Asset: {
      // An empty path becomes null, which ReadAsset turns back into an empty reference.
      std::string path = t.getAssetPath(p);
      return path.empty() ? ordered_json(nullptr) : ordered_json(path);
    }
    case FieldKind::List: {
      ordered_json a = ordered_json::array();
      void* mp = const_cast<void*>(p);  // at() is shared with the reader; nothing is written
      for (std::size_t i = 0; i < t.size(p); ++i) a.push_back(WriteValue(*t.element, t.at(mp, i)));
      return a;
    }
    case FieldKind::Record:
      return WriteFields(t.record(), p);
  }
  return nullptr;
}

}  // namespace

std::size_t JsonTooDeepAt(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the character after a backslash, so an escaped quote does not end the string and
      // brackets after it are still ignored.
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // The depth is raised before the comparison, so exactly limit levels are allowed: with a
      // limit of 2, "[[[" reaches depth 3 at the last bracket and returns 2.
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

bool ReadJsonFloat(const json& j, float& out) {
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  // Must precede the cast, because converting a double beyond float range is undefined behaviour;
  // 1e39 is refused here. Precision is not checked, so 16777217 is accepted and becomes 16777216.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

bool ReadFields(const json& j, const FieldTable& table, void* obj, const RefResolver* refs,
                const std::string& path, std::string& error) {
  return ReadRecord(j, table, obj, refs, path, error);
}

ordered_json WriteFields(const FieldTable& table, const void* obj) {
  // Starts as an object, so a table without serialised fields gives {} and not null, which
  // ReadRecord would refuse.
  ordered_json out = ordered_json::object();
  void* mobj = const_cast<void*>(obj);  // the accessors only compute addresses
  for (const auto& f : table.fields)
    if (f.Serialised()) out[f.name] = WriteValue(*f.type, f.access(mobj));
  return out;
}
