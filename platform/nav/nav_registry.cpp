#include "platform/nav/nav_registry_internal.h"

#include <algorithm>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_markers.h"

namespace {
template <class T>
std::vector<Ref<T>>& List() {
  static std::vector<Ref<T>> list;
  return list;
}

template <class T>
const std::vector<Ref<T>>& Pruned() {
  auto& list = List<T>();
  list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<T>& r) { return r.IsEmpty(); }),
             list.end());
  return list;
}
}  // namespace

namespace NavRegistry {
void Add(NavWalkable* w) {
  List<NavWalkable>().emplace_back(w);
}
void Add(NavObstacle* o) {
  List<NavObstacle>().emplace_back(o);
}
void Add(NavAgent* a) {
  List<NavAgent>().emplace_back(a);
}
const std::vector<Ref<NavWalkable>>& Walkables() {
  return Pruned<NavWalkable>();
}
const std::vector<Ref<NavObstacle>>& Obstacles() {
  return Pruned<NavObstacle>();
}
const std::vector<Ref<NavAgent>>& Agents() {
  return Pruned<NavAgent>();
}
}  // namespace NavRegistry
