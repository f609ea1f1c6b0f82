#pragma once
// Internal: keeps the navigation mesh in step with the walkable shapes and obstacles of the
// scene. An update reads the world boxes of the registered components that count (walkable
// colliders and obstacles enabled and active in the hierarchy), compares them with those of the
// last update and rebuilds the tiles that a box appeared in, left or changed in. A tile whose
// exact input was built before is taken from the tile cache.

#include <cstdint>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/nav/nav_geometry_internal.h"
#include "platform/nav/nav_mesh_settings.h"
#include "platform/nav/nav_tile_builder_internal.h"
#include "platform/nav/nav_tile_cache_internal.h"
#include "platform/nav/navigation_module.h"

class dtNavMesh;
class NavRegistry;
class SceneNode;

class NavMeshUpdater {
 public:
  // Boxes by the id of the component they come from.
  using Boxes = std::unordered_map<std::uint64_t, NavBox>;

  // `s` as the navigation module keeps it (its limits already applied).
  explicit NavMeshUpdater(const NavMeshSettings& s);
  ~NavMeshUpdater();
  NavMeshUpdater(const NavMeshUpdater&) = delete;
  NavMeshUpdater& operator=(const NavMeshUpdater&) = delete;

  // Rebuilds the tiles the changes since the last update touched, at most `limit` of them (0:
  // all; the rest wait for the next updates). True when the mesh changed.
  bool Update(NavRegistry& registry, int limit);

  dtNavMesh& Mesh() const { return *mesh_; }
  bool HasTiles() const { return !tiles_.empty(); }
  // The walkable boxes the mesh was last built from.
  const Boxes& Walkables() const { return walkables_; }
  const NavBuildStats& Stats() const { return stats_; }

 private:
  using TileKey = std::pair<int, int>;

  // The boxes that count now, read from the registered components.
  void Snapshot(NavRegistry& registry, Boxes& walkables, Boxes& obstacles);
  // Adds a box, or leaves it out with one error when its coordinates are not usable.
  void Keep(const NavBox& box, const SceneNode& node, Boxes& out);
  // Adds the tiles the rectangles touch to the pending tiles.
  void MarkTiles(const std::vector<NavRect>& dirty);
  // Builds tile `key` again from the current boxes and puts it in the mesh.
  void RebuildTile(TileKey key, int& fromCache);
  // The data of tile `key` from its boxes, out of the cache when they were built before.
  NavTileData TileData(TileKey key, int& fromCache);

  NavMeshSettings s_;
  dtNavMesh* mesh_ = nullptr;
  NavTileBuilder builder_;
  NavTileCache cache_;
  Boxes walkables_;
  Boxes obstacles_;
  std::set<TileKey> tiles_;    // tiles the mesh holds
  std::set<TileKey> pending_;  // tiles touched by a change, not rebuilt yet
  std::vector<const NavBox*> tileWalkables_, tileObstacles_;  // boxes of the tile being built
  std::unordered_set<std::uint64_t> warnedNoCollider_;
  std::unordered_set<std::uint64_t> warnedBadShape_;
  bool warnedTiles_ = false;
  NavBuildStats stats_;
};
