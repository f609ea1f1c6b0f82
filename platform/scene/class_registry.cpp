/*
 * Keeps the name-to-description map behind scene file lookups, next to small helpers for finding
 * and casting components and nodes. The map stores pointers, so a ClassInfo that is added must
 * outlive its use here, as the statics of ClassInfoOf do.
 */
#include <map>

#include "platform/core/log.h"
#include "platform/scene/class_info.h"
#include "platform/scene/scene_node.h"

namespace {
std::map<std::string, const ClassInfo*, std::less<>>& Classes() {
  // Built at the first call, so classes can be added during static initialization.
  static std::map<std::string, const ClassInfo*, std::less<>> classes;
  return classes;
}

std::string_view ShortName(std::string_view name) {
  const auto pos = name.rfind("::");
  return pos == std::string_view::npos ? name : name.substr(pos + 2);
}
}  // namespace

namespace ClassRegistry {

void Add(const ClassInfo& info) {
  Classes()[info.name] = &info;
  // The short name serves scene files too, unless two classes share it.
  const std::string shortName(ShortName(info.name));
  if (shortName != info.name) {
    auto [it, inserted] = Classes().emplace(shortName, &info);
    // The null entry stays as a mark: a third class with this short name cannot claim it, and Find
    // returns nullptr for it.
    if (!inserted && it->second != &info) it->second = nullptr;
  }
}

const ClassInfo* Find(std::string_view name) {
  auto it = Classes().find(name);
  return it == Classes().end() ? nullptr : it->second;
}

}  // namespace ClassRegistry

namespace detail {
Component* FindComponentOn(SceneNode* node, const ClassInfo& cls) {
  if (!node) return nullptr;
  for (const auto& c : node->Components())
    if (!c->MarkedForRemoval() && cls.isInstance(c.get())) return c.get();
  return nullptr;
}
SceneNode* AsNode(Object* o) {
  // An unchecked cast: the caller must know that the object is a SceneNode.
  return static_cast<SceneNode*>(o);
}
Component* AsComponent(Object* o) {
  return static_cast<Component*>(o);
}
}  // namespace detail

void LogEmptyReference(const char* where) {
  Log::Error(std::string(where) + " is empty");
}
