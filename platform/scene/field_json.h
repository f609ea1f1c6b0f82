#pragma once
// Reading and writing objects' fields as JSON through their field tables. Only the loader and
// the save utility include this; nlohmann's full header stays in the source files.

#include <nlohmann/json_fwd.hpp>
#include <string>

struct FieldTable;
class SceneNode;

// Finds the node that a file names by id.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  virtual SceneNode* FindNode(const std::string& id) const = 0;
};

// Reads a JSON number that a float holds (finite, within float range) into `out`; false for any
// other value, `out` untouched.
bool ReadJsonFloat(const nlohmann::json& json, float& out);

// Reads an object of "field name": value pairs into `obj` through `table`. References resolve
// through `refs`; with no resolver they are left as they are. On failure returns false and sets
// `error` to "<json path>: <what>"; fields read before the failure keep their new values.
bool ReadFields(const nlohmann::json& json, const FieldTable& table, void* obj,
                const RefResolver* refs, const std::string& path, std::string& error);

// The serialised fields of `obj` as a JSON object, in table order. Vectors and colours are
// objects ({"x":..}, {"r":..}); references are null or the referenced object's id; assets their
// path.
nlohmann::ordered_json WriteFields(const FieldTable& table, const void* obj);
