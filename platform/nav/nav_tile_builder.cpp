#include "platform/nav/nav_tile_builder.h"

#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <memory>

namespace {
struct HeightfieldDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, HeightfieldDeleter>;

int WalkableRadiusCells(const NavMeshSettings& s) {
  return static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
}
}  // namespace

float NavTileBorder(const NavMeshSettings& s) {
  return static_cast<float>(WalkableRadiusCells(s) + 3) * s.cellSize;
}

NavTileData BuildNavTile(const NavMeshSettings& s, int tx, int tz,
                         const std::vector<const NavBox*>& walkables,
                         const std::vector<const NavBox*>& obstacles) {
  if (walkables.empty()) return {};
  rcContext ctx(false);

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlope;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
  cfg.walkableRadius = WalkableRadiusCells(s);
  cfg.maxEdgeLen = static_cast<int>(12.0f / s.cellSize);
  cfg.maxSimplificationError = 1.3f;
  cfg.minRegionArea = 8 * 8;
  cfg.mergeRegionArea = 20 * 20;
  cfg.maxVertsPerPoly = 6;
  cfg.tileSize = s.tileCells;
  cfg.borderSize = cfg.walkableRadius + 3;
  cfg.width = cfg.tileSize + cfg.borderSize * 2;
  cfg.height = cfg.width;
  cfg.detailSampleDist = s.cellSize * 6.0f;
  cfg.detailSampleMaxError = s.cellHeight;

  const float tw = NavTileWidth(s);
  float ymin = walkables[0]->Min().y, ymax = walkables[0]->Max().y;
  for (const NavBox* b : walkables) {
    ymin = std::min(ymin, b->Min().y);
    ymax = std::max(ymax, b->Max().y);
  }
  const float tileMin[3] = {static_cast<float>(tx) * tw, ymin, static_cast<float>(tz) * tw};
  const float tileMax[3] = {static_cast<float>(tx + 1) * tw, ymax + s.agentHeight,
                            static_cast<float>(tz + 1) * tw};
  const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
  rcVcopy(cfg.bmin, tileMin);
  rcVcopy(cfg.bmax, tileMax);
  cfg.bmin[0] -= border;
  cfg.bmin[2] -= border;
  cfg.bmax[0] += border;
  cfg.bmax[2] += border;

  RcPtr<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return {};

  std::vector<float> verts;
  for (const NavBox* b : walkables) AppendBoxTriangles(*b, verts);
  const int nt = static_cast<int>(verts.size() / 9);
  std::vector<unsigned char> areas(static_cast<std::size_t>(nt), 0);
  std::vector<int> tris(static_cast<std::size_t>(nt) * 3);
  for (int i = 0; i < nt * 3; ++i) tris[static_cast<std::size_t>(i)] = i;
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), nt * 3, tris.data(), nt, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts.data(), nt * 3, tris.data(), areas.data(), nt, *solid, cfg.walkableClimb))
    return {};
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return {};
  solid.reset();

  // Obstacles are cut out before erosion, so agents keep their radius away from them too. A box
  // blocks the floors from one agent height below its bottom up to its top.
  for (const NavBox* o : obstacles) {
    const std::vector<float> hull = FootprintHull(*o);
    if (hull.size() < 9) continue;
    rcMarkConvexPolyArea(&ctx, hull.data(), static_cast<int>(hull.size() / 3), o->Min().y - s.agentHeight,
                         o->Max().y, RC_NULL_AREA, *chf);
  }
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return {};
  if (!rcBuildRegionsMonotone(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return {};

  RcPtr<rcContourSet> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return {};
  if (cset->nconts == 0) return {};
  RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return {};
  RcPtr<rcPolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return {};
  if (pmesh->npolys == 0) return {};

  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.maxClimb;
  params.tileX = tx;
  params.tileY = tz;
  params.tileLayer = 0;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;

  NavTileData out;
  if (!dtCreateNavMeshData(&params, &out.data, &out.size)) return {};
  return out;
}
