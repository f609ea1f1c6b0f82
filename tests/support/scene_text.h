#pragma once
// Pieces of the JSON text that fixtures write their scenes and templates in.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/vec3.h"
#include "tests/support/print_values.h"

// `v` as a JSON array: "[1, 2.5, -3]", each number read back exactly.
inline std::string Json(Vec3 v) {
  return "[" + FloatText(v.x) + ", " + FloatText(v.y) + ", " + FloatText(v.z) + "]";
}

// `text` in double quotes, as a JSON string (`text` holds no quote or backslash).
inline std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// Comma-separated JSON of `count` items made by `item(i)`.
template <class Item>
std::string List(int count, Item&& item) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? "," : "") + item(i);
  return out;
}

// Comma-separated JSON of `items`.
inline std::string List(const std::vector<std::string>& items) {
  return List(static_cast<int>(items.size()),
              [&](int i) { return items[static_cast<std::size_t>(i)]; });
}

// A box trigger component of `size` centred at `centre` in its node's space.
inline std::string BoxTrigger(Vec3 size, Vec3 centre) {
  return R"({"class": "BoxCollider", "fields": {"size": )" + Json(size) + R"(, "center": )" +
         Json(centre) + R"(, "isTrigger": true}})";
}
