#pragma once
// Navigation of the engine: keeps the navigation mesh in step with the walkable colliders and
// obstacles of the scene and moves the navigation agents, in the navigation step of the frame
// (the mesh first, then the agents on it). The mesh is rebuilt, tile by tile, only where a
// walkable shape or an obstacle appeared, disappeared, moved or changed since the last step.
// Built tiles are kept (within NavMeshSettings::tileCacheBytes, across scene loads): a tile whose
// shapes come back exactly as they were is taken from them instead of being built again.
//
// The module knows the navigation components (NavWalkable, NavObstacle, NavAgent) of its own
// engine only, and none outlives it: a component attached while the engine has a navigation
// module joins it at once, and Install takes in those already in the engine's scene, active or
// not. Those on the nodes of a SceneBuilder batch not committed yet are not in the scene and are
// left out: install the module before building.

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/vec3.h"
#include "platform/nav/nav_mesh_settings.h"
#include "platform/scene/engine_module.h"

class Engine;
class NavAgent;
class NavCrowd;
class NavMeshQuery;
class NavMeshUpdater;
class NavRegistry;

// Straight path corners from a start to an end point, both included.
struct NavPath {
  std::vector<Vec3> corners;
  bool complete = false;  // reaches the end point (false: stops at the closest reachable point)
};

// What the last mesh updates cost.
struct NavBuildStats {
  int updates = 0;            // navigation steps that changed the mesh
  int tilesBuilt = 0;         // tiles rebuilt by the last update
  int tilesFromCache = 0;     // of those, tiles taken from the cache of built tiles
  int tilesTotal = 0;         // tiles the mesh holds
  int tilesPending = 0;       // tiles left for later steps (NavMeshSettings::maxTilesPerStep)
  double lastUpdateMs = 0.0;  // wall time of the last update
};

class NavigationModule final : public EngineModule {
 public:
  explicit NavigationModule(NavMeshSettings settings = {});
  ~NavigationModule() override;

  // Adds a navigation module to `engine` (or returns the one it has). A new module takes in the
  // navigation components of the nodes already in the engine's scene.
  static NavigationModule& Install(Engine& engine, NavMeshSettings settings = {});
  // The navigation module of the current engine, or nullptr.
  static NavigationModule* Current();

  // Brings the mesh up to date with the scene at once, pending tiles included (tools, tests,
  // benchmarks); the navigation step does it every frame.
  void UpdateMesh();
  bool HasMesh() const;
  // The mesh point nearest to `p` within `maxDistance`, if any.
  std::optional<Vec3> SamplePosition(Vec3 p, float maxDistance) const;
  // The path an agent would take on the current mesh; empty corners when either end is off it.
  NavPath FindPath(Vec3 from, Vec3 to) const;
  const NavBuildStats& Stats() const;
  const NavMeshSettings& Settings() const;

  void OnNavigationStep(float dt) override;

 private:
  friend class NavAgent;
  friend class NavRegistry;
  void RemoveFromCrowd(NavAgent& agent);
  void SlideAgent(NavAgent& agent, Vec3& to);

  NavMeshSettings settings_;
  std::unique_ptr<NavRegistry> registry_;  // the navigation components of this engine
  std::unique_ptr<NavMeshUpdater> mesh_;   // the mesh, its tiles and the shapes they come from
  std::unique_ptr<NavMeshQuery> query_;    // nearest points, surface heights, paths
  std::unique_ptr<NavCrowd> crowd_;        // the agents on the mesh
};
