/*
 * Answers position and path queries on the Detour mesh and corrects heights with the original
 * walkable boxes. FindPath snaps both ends through Nearest, searches polygons, straightens them
 * into corners and passes each corner to TrueHeight. The mesh and the boxes belong to the updater,
 * which must outlive this object.
 */
#include <DetourCommon.h>

#include <cmath>

#include "platform/nav/nav_geometry_internal.h"
#include "platform/nav/nav_mesh_query_internal.h"
#include "platform/nav/nav_mesh_updater_internal.h"

namespace {
// Sizes the polygon and corner arrays on the stack; a longer path is cut off and reported as
// incomplete.
constexpr int kMaxPathPolys = 256;
constexpr int kMaxSearchNodes = 4096;
}  // namespace

NavMeshQuery::NavMeshQuery(const NavMeshUpdater& mesh, const NavMeshSettings& s)
    : mesh_(mesh), s_(s), query_(dtAllocNavMeshQuery()) {
  query_->init(&mesh_.Mesh(), kMaxSearchNodes);
}

NavMeshQuery::~NavMeshQuery() {
  dtFreeNavMeshQuery(query_);
}

void NavMeshQuery::TrueHeight(dtPolyRef ref, float* p) const {
  float h = p[1];
  // Straight paths give their end corner a reference of 0; the height already in `p` then serves
  // as the start.
  if (ref) query_->getPolyHeight(ref, p, &h);
  // Detour's surface lies up to one voxel high, so the search aims one voxel lower. If no box
  // qualifies, this value becomes the height.
  const float nearY = h - s_.cellHeight;
  float best = nearY, y = 0.0f;
  bool found = false;
  for (const auto& [id, box] : mesh_.Walkables()) {
    if (!BoxSurfaceHeight(box, p[0], p[2], s_.maxSlope, nearY, y)) continue;
    // Ignores surfaces of other levels: with the default settings the limit is 2 x 0.1 + 0.4 =
    // 0.6.
    if (std::fabs(y - nearY) > 2.0f * s_.cellHeight + s_.maxClimb) continue;
    if (!found || std::fabs(y - nearY) < std::fabs(best - nearY)) best = y;
    found = true;
  }
  p[1] = best;
}

bool NavMeshQuery::Nearest(Vec3 p, float reach, dtPolyRef& ref, float* out) const {
  ref = 0;
  if (!WithinNavWorld(p) || !(reach > 0.0f)) return false;
  const float pos[3] = {p.x, p.y, p.z};
  const float ext[3] = {reach, reach, reach};
  // `ref` and `out` may be filled even if the distance test below fails, so callers must go by the
  // return value.
  if (dtStatusFailed(query_->findNearestPoly(pos, ext, &filter_, &ref, out)) || ref == 0)
    return false;
  TrueHeight(ref, out);
  const float dx = out[0] - pos[0], dy = out[1] - pos[1], dz = out[2] - pos[2];
  // Detour searched a box, whose corners lie beyond `reach`. With a reach of 2, a point 1.5 away
  // in both x and z is about 2.12 off and is refused.
  return dx * dx + dy * dy + dz * dz <= reach * reach;
}

NavPath NavMeshQuery::FindPath(Vec3 from, Vec3 to) const {
  NavPath path;
  dtPolyRef startRef = 0, endRef = 0;
  float start[3], end[3];
  if (!Nearest(from, s_.snapDistance, startRef, start) ||
      !Nearest(to, s_.snapDistance, endRef, end))
    return path;
  dtPolyRef polys[kMaxPathPolys];
  int npolys = 0;
  if (dtStatusFailed(query_->findPath(startRef, endRef, start, end, &filter_, polys, &npolys,
                                      kMaxPathPolys)) ||
      npolys == 0)
    return path;
  float corners[kMaxPathPolys * 3];
  dtPolyRef cornerRefs[kMaxPathPolys];
  int ncorners = 0;
  float goal[3];
  dtVcopy(goal, end);
  // The search ended on another polygon than the goal's, so the goal is pulled onto the last one
  // reached and the path leads there.
  if (polys[npolys - 1] != endRef)
    query_->closestPointOnPoly(polys[npolys - 1], end, goal, nullptr);
  query_->findStraightPath(start, goal, polys, npolys, corners, nullptr, cornerRefs, &ncorners,
                           kMaxPathPolys);
  for (int i = 0; i < ncorners; ++i) {
    float* c = &corners[i * 3];
    TrueHeight(cornerRefs[i], c);
    path.corners.push_back(ToVec3(c));
  }
  path.complete = polys[npolys - 1] == endRef;
  return path;
}
