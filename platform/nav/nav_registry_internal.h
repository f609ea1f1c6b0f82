#pragma once
// Internal: the navigation components of one engine, held by that engine's navigation module so
// that the navigation step reads them without walking the scene, and so that no entry outlives
// its engine. A component attached to a node of an engine with a navigation module registers at
// once; those already in the scene when the module is installed are added then. Entries are
// weak handles: destroyed components drop out at the next read.

#include <cstddef>
#include <vector>

#include "platform/core/object.h"

class Engine;
class SceneNode;
class NavWalkable;
class NavObstacle;
class NavAgent;

class NavRegistry {
 public:
  // The registry of `engine`'s navigation module, or nullptr when it has none.
  static NavRegistry* Of(const Engine& engine);

  void Add(NavWalkable& walkable);
  void Add(NavObstacle& obstacle);
  void Add(NavAgent& agent);
  // Adds the navigation components of every node in `engine`'s scene, depth first in hierarchy
  // order (inactive nodes included, as when they were attached).
  void AddFromScene(const Engine& engine);

  // The live entries, pruned of destroyed ones.
  const std::vector<Ref<NavWalkable>>& Walkables();
  const std::vector<Ref<NavObstacle>>& Obstacles();
  const std::vector<Ref<NavAgent>>& Agents();
  // Entries held, destroyed ones not yet pruned included.
  std::size_t Held() const { return walkables_.size() + obstacles_.size() + agents_.size(); }

 private:
  void AddFromNode(const SceneNode& node);

  std::vector<Ref<NavWalkable>> walkables_;
  std::vector<Ref<NavObstacle>> obstacles_;
  std::vector<Ref<NavAgent>> agents_;
};
