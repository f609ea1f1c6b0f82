#pragma once
// Internal: what the navigation mesh answers: the nearest mesh point, the walkable surface's own
// height under a point, and paths. Heights are those of the shapes the mesh was built from, not
// Detour's, which sit up to one voxel above them.

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/core/vec3.h"
#include "platform/nav/nav_mesh_settings.h"
#include "platform/nav/navigation_module.h"

class NavMeshUpdater;

class NavMeshQuery {
 public:
  NavMeshQuery(const NavMeshUpdater& mesh, const NavMeshSettings& s);
  ~NavMeshQuery();
  NavMeshQuery(const NavMeshQuery&) = delete;
  NavMeshQuery& operator=(const NavMeshQuery&) = delete;

  // The mesh point nearest to `p` within `reach` into `out` (x, y, z) and its polygon; false
  // when there is none, or `p` is not usable.
  bool Nearest(Vec3 p, float reach, dtPolyRef& ref, float* out) const;
  // Sets the height of the mesh point `p` (x, y, z) on polygon `ref` to the surface's own.
  void TrueHeight(dtPolyRef ref, float* p) const;
  // The straight path between the mesh points nearest to `from` and `to` (within the snap
  // distance); empty when either is off the mesh.
  NavPath FindPath(Vec3 from, Vec3 to) const;

  dtNavMeshQuery& Detour() const { return *query_; }
  const dtQueryFilter& Filter() const { return filter_; }

 private:
  const NavMeshUpdater& mesh_;
  NavMeshSettings s_;
  dtNavMeshQuery* query_ = nullptr;
  dtQueryFilter filter_;
};
