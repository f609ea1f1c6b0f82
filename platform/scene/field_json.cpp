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

bool Fail(std::string& error, const std::string& path, const std::string& what) {
  error = (path.empty() ? std::string("/") : path) + ": " + what;
  return false;
}

bool ReadFloat(const json& j, float& out) {
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

// Reads a fixed number of floats from an array, or from an object with the given keys.
bool ReadFloats(const json& j, const char* const* keys, std::size_t required, std::size_t count,
                float* out) {
  if (j.is_array()) {
    if (j.size() < required || j.size() > count) return false;
    for (std::size_t i = 0; i < j.size(); ++i)
      if (!ReadFloat(j[i], out[i])) return false;
    return true;
  }
  if (j.is_object()) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < count; ++i) {
      auto it = j.find(keys[i]);
      if (it == j.end()) continue;
      if (!ReadFloat(*it, out[i])) return false;
      ++seen;
    }
    return seen == j.size() && seen >= required;
  }
  return false;
}

bool ReadValue(const json& j, const FieldType& type, void* field, const RefResolver* refs,
               const std::string& path, std::string& error);

bool ReadRecord(const json& j, const FieldTable& table, void* obj, const RefResolver* refs,
                const std::string& path, std::string& error) {
  if (!j.is_object()) return Fail(error, path, "expected an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const FieldInfo* f = table.Find(it.key());
    const std::string sub = path + "/" + it.key();
    if (!f || !f->Serialised()) return Fail(error, sub, "unknown field \"" + it.key() + "\"");
    if (!ReadValue(*it, *f->type, f->access(obj), refs, sub, error)) return false;
  }
  return true;
}

bool ReadValue(const json& j, const FieldType& t, void* p, const RefResolver* refs,
               const std::string& path, std::string& error) {
  static const char* const kXyzw[] = {"x", "y", "z", "w"};
  static const char* const kRgba[] = {"r", "g", "b", "a"};
  const std::string expected = "expected " + t.name;
  switch (t.kind) {
    case FieldKind::Bool:
      if (!j.is_boolean()) return Fail(error, path, expected);
      *static_cast<bool*>(p) = j.get<bool>();
      return true;
    case FieldKind::Int: {
      if (!j.is_number_integer()) return Fail(error, path, expected);
      const auto v = j.get<std::int64_t>();
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return Fail(error, path, "integer out of range");
      *static_cast<int*>(p) = static_cast<int>(v);
      return true;
    }
    case FieldKind::Float:
      if (!ReadFloat(j, *static_cast<float*>(p))) return Fail(error, path, expected);
      return true;
    case FieldKind::String:
      if (!j.is_string()) return Fail(error, path, expected);
      *static_cast<std::string*>(p) = j.get<std::string>();
      return true;
    case FieldKind::Vec2: {
      float v[2] = {0, 0};
      if (!ReadFloats(j, kXyzw, 2, 2, v)) return Fail(error, path, expected);
      *static_cast<Vec2*>(p) = {v[0], v[1]};
      return true;
    }
    case FieldKind::Vec3: {
      float v[3] = {0, 0, 0};
      if (!ReadFloats(j, kXyzw, 3, 3, v)) return Fail(error, path, expected);
      *static_cast<Vec3*>(p) = {v[0], v[1], v[2]};
      return true;
    }
    case FieldKind::Color: {
      float v[4] = {0, 0, 0, 1};
      if (!ReadFloats(j, kRgba, 3, 4, v)) return Fail(error, path, expected);
      *static_cast<Color*>(p) = {v[0], v[1], v[2], v[3]};
      return true;
    }
    case FieldKind::Quat: {
      // Euler angles in degrees [x, y, z], or the components {"x","y","z","w"}.
      float v[4] = {0, 0, 0, 1};
      if (j.is_array() && j.size() == 3 && ReadFloats(j, kXyzw, 3, 3, v)) {
        *static_cast<Quat*>(p) = Quat::Euler(v[0], v[1], v[2]);
        return true;
      }
      if (j.is_object() && ReadFloats(j, kXyzw, 4, 4, v)) {
        *static_cast<Quat*>(p) = Quat{v[0], v[1], v[2], v[3]}.Normalized();
        return true;
      }
      return Fail(error, path, "expected Euler angles [x, y, z] or a quaternion");
    }
    case FieldKind::Enum:
      if (j.is_number_integer()) {
        const auto v = j.get<std::int64_t>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
          return Fail(error, path, "integer out of range");
        t.setInt(p, static_cast<int>(v));
        return true;
      }
      if (j.is_string() && t.enumNames) {
        for (const auto& [name, value] : t.enumNames->values)
          if (name == j.get<std::string>()) {
            t.setInt(p, value);
            return true;
          }
        return Fail(error, path, "unknown " + t.name + " value \"" + j.get<std::string>() + "\"");
      }
      return Fail(error, path, expected);
    case FieldKind::NodeRef:
    case FieldKind::ComponentRef: {
      if (!refs) return true;
      if (j.is_null()) {
        t.setRef(p, nullptr);
        return true;
      }
      if (!j.is_string()) return Fail(error, path, "expected the id of a node");
      SceneNode* node = refs->FindNode(j.get<std::string>());
      if (!node) return Fail(error, path, "no node with id \"" + j.get<std::string>() + "\"");
      if (t.kind == FieldKind::NodeRef) {
        t.setRef(p, node);
        return true;
      }
      Component* c = detail::FindComponentOn(node, t.refClass());
      if (!c)
        return Fail(error, path,
                    "node \"" + j.get<std::string>() + "\" has no " + t.refClass().name);
      t.setRef(p, c);
      return true;
    }
    case FieldKind::Asset: {
      if (j.is_null()) return t.loadAsset(p, std::string(), error);
      if (!j.is_string()) return Fail(error, path, "expected an asset path");
      std::string why;
      if (!t.loadAsset(p, j.get<std::string>(), why)) return Fail(error, path, why);
      return true;
    }
    case FieldKind::List: {
      if (!j.is_array()) return Fail(error, path, expected);
      t.resize(p, j.size());
      for (std::size_t i = 0; i < j.size(); ++i)
        if (!ReadValue(j[i], *t.element, t.at(p, i), refs, path + "/" + std::to_string(i), error))
          return false;
      return true;
    }
    case FieldKind::Record:
      return ReadRecord(j, t.record(), p, refs, path, error);
  }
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
      return t.getInt(p);
    case FieldKind::NodeRef:
    case FieldKind::ComponentRef: {
      const Object* o = t.getRef(p);
      return o ? ordered_json(o->ObjectId()) : ordered_json(nullptr);
    }
    case FieldKind::Asset: {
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

bool ReadFields(const json& j, const FieldTable& table, void* obj, const RefResolver* refs,
                const std::string& path, std::string& error) {
  return ReadRecord(j, table, obj, refs, path, error);
}

ordered_json WriteFields(const FieldTable& table, const void* obj) {
  ordered_json out = ordered_json::object();
  void* mobj = const_cast<void*>(obj);  // the accessors only compute addresses
  for (const auto& f : table.fields)
    if (f.Serialised()) out[f.name] = WriteValue(*f.type, f.access(mobj));
  return out;
}
