#pragma once
// Reading and writing objects' fields as JSON through their field tables, and the checks on JSON
// values and text that every reader of data files shares. Only the loaders and the save utility
// include this; nlohmann's full header stays in the source files.

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

struct FieldTable;
class SceneNode;

// Finds the node that a file names by id.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  virtual SceneNode* FindNode(const std::string& id) const = 0;
};

// Offset of the first bracket of `text` (outside strings) that opens a level of arrays and objects
// deeper than `limit`, or npos. Checked on the text before it is parsed, so that a hostile file
// nested far deeper costs no memory and no recursion over its values.
std::size_t JsonTooDeepAt(std::string_view text, int limit);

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
