#pragma once
// Internal: the navigation components that exist, registered when attached so that the
// navigation step reads them without walking the scene. Entries are weak handles; destroyed
// components drop out at the next read.

#include <vector>

#include "platform/core/object.h"

class NavWalkable;
class NavObstacle;
class NavAgent;

namespace NavRegistry {
void Add(NavWalkable* w);
void Add(NavObstacle* o);
void Add(NavAgent* a);
// The live entries, pruned of destroyed ones.
const std::vector<Ref<NavWalkable>>& Walkables();
const std::vector<Ref<NavObstacle>>& Obstacles();
const std::vector<Ref<NavAgent>>& Agents();
}  // namespace NavRegistry
