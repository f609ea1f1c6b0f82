/*
 * Keeps weak handles to navigation components in three lists, one for each kind, filled one at a
 * time by Add or in bulk by a walk over an engine's nodes. A read through Walkables, Obstacles or
 * Agents first erases the empty handles of that list, so it changes the list, and iterators from
 * an earlier read may no longer be valid.
 */
#include <algorithm>

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_markers.h"
#include "platform/nav/nav_registry_internal.h"
#include "platform/nav/navigation_module.h"
#include "platform/scene/engine.h"

namespace {
template <class T>
const std::vector<Ref<T>>& Pruned(std::vector<Ref<T>>& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<T>& r) { return r.IsEmpty(); }),
             list.end());
  return list;
}
}  // namespace

NavRegistry* NavRegistry::Of(const Engine& engine) {
  NavigationModule* nav = engine.Module<NavigationModule>();
  return nav ? nav->registry_.get() : nullptr;
}

// Nothing looks for an entry already there: a component added twice is listed twice.
void NavRegistry::Add(NavWalkable& walkable) {
  walkables_.emplace_back(&walkable);
}

void NavRegistry::Add(NavObstacle& obstacle) {
  obstacles_.emplace_back(&obstacle);
}

void NavRegistry::Add(NavAgent& agent) {
  agents_.emplace_back(&agent);
}

void NavRegistry::AddFromScene(const Engine& engine) {
  for (const auto& root : engine.Roots()) AddFromNode(*root);
}

void NavRegistry::AddFromNode(const SceneNode& node) {
  for (const auto& c : node.Components()) {
    // A component joins the first list whose cast fits.
    if (auto* w = dynamic_cast<NavWalkable*>(c.get()))
      Add(*w);
    else if (auto* o = dynamic_cast<NavObstacle*>(c.get()))
      Add(*o);
    else if (auto* a = dynamic_cast<NavAgent*>(c.get()))
      Add(*a);
  }
  for (const auto& child : node.Children()) AddFromNode(*child);
}

const std::vector<Ref<NavWalkable>>& NavRegistry::Walkables() {
  return Pruned(walkables_);
}

const std::vector<Ref<NavObstacle>>& NavRegistry::Obstacles() {
  return Pruned(obstacles_);
}

const std::vector<Ref<NavAgent>>& NavRegistry::Agents() {
  return Pruned(agents_);
}
