#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <cmath>
#include <memory>

#include "platform/nav/nav_box_raster_internal.h"
#include "platform/nav/nav_tile_builder_internal.h"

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

struct NavTileBuilder::Impl {
  NavMeshSettings s;
  rcConfig cfg{};
  rcContext ctx{false};
  NavRasterScratch raster;
  NavFlatScratch flatScratch;

  explicit Impl(const NavMeshSettings& settings) : s(settings) {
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
  }

  NavTileData Build(int tx, int tz, const std::vector<const NavBox*>& walkables,
                    const std::vector<const NavBox*>& obstacles) {
    if (walkables.empty() || !SetBounds(tx, tz, walkables)) return {};
    RcPtr<rcCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf) return {};
    // Level ground at one height (most of a level) skips the heightfield, its filters and the
    // detail mesh: Detour's own triangles of the polygons are exact there.
    const bool flat = IsFlatNavTile(walkables, cfg);
    if (flat ? !BuildFlatCompactHeightfield(walkables, cfg, flatScratch, *chf)
             : !BuildCompactHeightfield(walkables, *chf))
      return {};
    if (!CarveAndPartition(obstacles, *chf)) return {};

    RcPtr<rcContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
      return {};
    if (cset->nconts == 0) return {};
    RcPtr<rcPolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return {};
    if (pmesh->npolys == 0) return {};
    RcPtr<rcPolyMeshDetail> dmesh;
    if (!flat) {
      dmesh.reset(rcAllocPolyMeshDetail());
      if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist,
                                           cfg.detailSampleMaxError, *dmesh))
        return {};
    }
    return DetourData(tx, tz, *pmesh, dmesh.get());
  }

  // Sets the grid of tile (tx, tz), its border included, around the heights of `walkables`;
  // false when they reach only into the border (a cell of slack for the rim of a face on the
  // tile edge), which leaves the tile itself empty.
  bool SetBounds(int tx, int tz, const std::vector<const NavBox*>& walkables) {
    const float tw = NavTileWidth(s);
    const float tileX = static_cast<float>(tx) * tw, tileZ = static_cast<float>(tz) * tw;
    Vec3 lo = walkables[0]->Min(), hi = walkables[0]->Max();
    for (const NavBox* w : walkables) {
      const Vec3 wl = w->Min(), wh = w->Max();
      lo = {std::min(lo.x, wl.x), std::min(lo.y, wl.y), std::min(lo.z, wl.z)};
      hi = {std::max(hi.x, wh.x), std::max(hi.y, wh.y), std::max(hi.z, wh.z)};
    }
    const float ics = 1.0f / cfg.cs;
    const auto cell = [ics](float v, float origin) {
      return static_cast<int>(std::floor((v - origin) * ics));
    };
    const int last = s.tileCells - 1;
    if (cell(hi.x, tileX) + 1 < 0 || cell(lo.x, tileX) - 1 > last || cell(hi.z, tileZ) + 1 < 0 ||
        cell(lo.z, tileZ) - 1 > last)
      return false;
    const float border = static_cast<float>(cfg.borderSize) * cfg.cs;
    cfg.bmin[0] = tileX - border;
    cfg.bmin[1] = lo.y;
    cfg.bmin[2] = tileZ - border;
    cfg.bmax[0] = static_cast<float>(tx + 1) * tw + border;
    cfg.bmax[1] = hi.y + s.agentHeight;
    cfg.bmax[2] = static_cast<float>(tz + 1) * tw + border;
    return true;
  }

  // Recast's way: the boxes rasterised, filtered for low obstacles, ledges and headroom, and
  // compacted.
  bool BuildCompactHeightfield(const std::vector<const NavBox*>& walkables,
                               rcCompactHeightfield& chf) {
    RcPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax,
                                       cfg.cs, cfg.ch))
      return false;
    if (!RasterizeNavBoxes(ctx, *solid, walkables, cfg.walkableSlopeAngle, cfg.walkableClimb,
                           raster))
      return false;
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);
    return rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, chf);
  }

  // Cuts the obstacles out, keeps agents their radius away from every edge and splits the
  // walkable area into regions.
  bool CarveAndPartition(const std::vector<const NavBox*>& obstacles, rcCompactHeightfield& chf) {
    // Obstacles are cut out before erosion, so agents keep their radius away from them too. A box
    // blocks the floors from one agent height below its bottom up to its top.
    for (const NavBox* o : obstacles) {
      const std::vector<float> hull = FootprintHull(*o);
      if (hull.size() < 9) continue;
      rcMarkConvexPolyArea(&ctx, hull.data(), static_cast<int>(hull.size() / 3),
                           o->Min().y - s.agentHeight, o->Max().y, RC_NULL_AREA, chf);
    }
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, chf)) return false;
    return rcBuildRegionsMonotone(&ctx, chf, cfg.borderSize, cfg.minRegionArea,
                                  cfg.mergeRegionArea);
  }

  // Detour's data of tile (tx, tz) from its polygons (and their detail, when there is one).
  NavTileData DetourData(int tx, int tz, rcPolyMesh& pmesh, const rcPolyMeshDetail* dmesh) {
    for (int i = 0; i < pmesh.npolys; ++i)
      pmesh.flags[i] = pmesh.areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh.verts;
    params.vertCount = pmesh.nverts;
    params.polys = pmesh.polys;
    params.polyAreas = pmesh.areas;
    params.polyFlags = pmesh.flags;
    params.polyCount = pmesh.npolys;
    params.nvp = pmesh.nvp;
    if (dmesh) {
      params.detailMeshes = dmesh->meshes;
      params.detailVerts = dmesh->verts;
      params.detailVertsCount = dmesh->nverts;
      params.detailTris = dmesh->tris;
      params.detailTriCount = dmesh->ntris;
    }
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.maxClimb;
    params.tileX = tx;
    params.tileY = tz;
    params.tileLayer = 0;
    rcVcopy(params.bmin, pmesh.bmin);
    rcVcopy(params.bmax, pmesh.bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;

    NavTileData out;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) return {};
    return out;
  }
};

NavTileBuilder::NavTileBuilder(const NavMeshSettings& s) : impl_(std::make_unique<Impl>(s)) {}

NavTileBuilder::~NavTileBuilder() = default;

NavTileData NavTileBuilder::Build(int tx, int tz, const std::vector<const NavBox*>& walkables,
                                  const std::vector<const NavBox*>& obstacles) {
  return impl_->Build(tx, tz, walkables, obstacles);
}
