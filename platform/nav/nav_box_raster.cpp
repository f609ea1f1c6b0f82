#include <RecastAlloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/nav/nav_box_raster_internal.h"

namespace {
// Share of a voxel within which a box axis counts as vertical and the other two as level.
constexpr float kUprightTolerance = 1e-4f;

struct Footprint {
  float x[4], z[4];  // the parallelogram seen from above, corners in order
  bool axisAligned;  // edges along x and z
};

// The vertical axis of an upright box (0, 1, 2 for local x, y, z), or -1.
int UprightAxis(const NavBox& box, float cellSize, float cellHeight) {
  const float xzTol = kUprightTolerance * cellSize, yTol = kUprightTolerance * cellHeight;
  const Vec3 o = box.corners[0];
  const Vec3 axes[3] = {box.corners[1] - o, box.corners[2] - o, box.corners[4] - o};
  for (int k = 0; k < 3; ++k) {
    const Vec3& up = axes[k];
    const Vec3& a = axes[(k + 1) % 3];
    const Vec3& b = axes[(k + 2) % 3];
    if (std::fabs(up.x) <= xzTol && std::fabs(up.z) <= xzTol && std::fabs(a.y) <= yTol &&
        std::fabs(b.y) <= yTol)
      return k;
  }
  return -1;
}

Footprint FootprintOf(const NavBox& box, int up, float tol) {
  const std::size_t a = 1u << ((up + 1) % 3), b = 1u << ((up + 2) % 3);
  const std::size_t order[4] = {0, a, a | b, b};
  Footprint f{};
  for (int i = 0; i < 4; ++i) {
    f.x[i] = box.corners[order[i]].x;
    f.z[i] = box.corners[order[i]].z;
  }
  const auto level = [tol](float a, float b) { return std::fabs(a - b) <= tol; };
  f.axisAligned = (level(f.x[0], f.x[1]) && level(f.z[1], f.z[2])) ||
                  (level(f.z[0], f.z[1]) && level(f.x[1], f.x[2]));
  return f;
}

// The x extent of the footprint within the strip z0 <= z <= z1; false when they do not meet.
bool StripExtent(const Footprint& f, float z0, float z1, float& xa, float& xb) {
  xa = std::numeric_limits<float>::infinity();
  xb = -xa;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const float px = f.x[i], pz = f.z[i], dx = f.x[j] - px, dz = f.z[j] - pz;
    float t0 = 0.0f, t1 = 1.0f;
    if (dz == 0.0f) {
      if (pz < z0 || pz > z1) continue;
    } else {
      float ta = (z0 - pz) / dz, tb = (z1 - pz) / dz;
      if (ta > tb) std::swap(ta, tb);
      t0 = std::max(t0, ta);
      t1 = std::min(t1, tb);
      if (t0 > t1) continue;
    }
    xa = std::min({xa, px + dx * t0, px + dx * t1});
    xb = std::max({xb, px + dx * t0, px + dx * t1});
  }
  return xa < xb;
}

// Position of `v` on a grid starting at `origin` with `inv` cells per unit; within the upright
// tolerance of a grid line it is on the line, so that a box turned by a right angle (whose
// corners carry rounding noise) covers the cells the same box unturned does.
float GridPos(float v, float origin, float inv) {
  const float g = (v - origin) * inv, r = std::round(g);
  return std::fabs(g - r) <= kUprightTolerance ? r : g;
}

// Cells [i0, i1] whose open interval overlaps (lo, hi) (in grid positions), clamped to
// [0, n - 1]; false when none.
bool CellRange(float lo, float hi, int n, int& i0, int& i1) {
  i0 = std::max(static_cast<int>(std::floor(lo)), 0);
  i1 = std::min(static_cast<int>(std::ceil(hi)) - 1, n - 1);
  return i0 <= i1;
}

// The heights, in voxels, of the solid an upright box gives a heightfield column.
struct UprightSpans {
  bool inside = false;  // some of the box lies within the heightfield's height
  bool topInside = false;
  unsigned short bottom = 0, top = 0;  // the merged span of its top face and sides
  unsigned short rimTop = 0;           // top of a side face alone
};

UprightSpans SpansOf(const NavBox& box, const float* bmin, const float* bmax, float ch) {
  UprightSpans u;
  const float by = bmax[1] - bmin[1];
  float smin = box.Min().y - bmin[1], smax = box.Max().y - bmin[1];
  if (smax < 0.0f || smin > by) return u;
  u.inside = true;
  // A top face above the heightfield is left out; the sides still stand up to its ceiling.
  u.topInside = smax <= by;
  smin = std::max(smin, 0.0f);
  smax = std::min(smax, by);
  // As Recast snaps them: the top face's span is at least one voxel high.
  const float ich = 1.0f / ch;
  const int topMin = std::clamp(static_cast<int>(std::floor(smax * ich)), 0, RC_SPAN_MAX_HEIGHT);
  const int topMax =
      std::clamp(static_cast<int>(std::ceil(smax * ich)), topMin + 1, RC_SPAN_MAX_HEIGHT);
  const int bottom =
      std::min(std::clamp(static_cast<int>(std::floor(smin * ich)), 0, RC_SPAN_MAX_HEIGHT), topMin);
  u.bottom = static_cast<unsigned short>(bottom);
  u.top = static_cast<unsigned short>(topMax);
  u.rimTop = static_cast<unsigned short>(
      std::clamp(static_cast<int>(std::ceil(smax * ich)), bottom + 1, RC_SPAN_MAX_HEIGHT));
  return u;
}

// Calls cell(x, z) for every column of a grid (origin `bmin`, `w` x `h` cells of `cs`) the
// footprint of an upright box overlaps, and rim(x, z) for the columns its grid-aligned +x and +z
// faces fall in; stops at the first call that returns false.
template <class Cell, class Rim>
bool CoverUpright(const NavBox& box, int up, const float* bmin, float cs, int w, int h, Cell cell,
                  Rim rim) {
  const Vec3 lo = box.Min(), hi = box.Max();
  const float ics = 1.0f / cs;
  const Footprint f = FootprintOf(box, up, kUprightTolerance * cs);
  const float gz0 = GridPos(lo.z, bmin[2], ics), gz1 = GridPos(hi.z, bmin[2], ics);
  int z0 = 0, z1 = 0;
  if (!CellRange(gz0, gz1, h, z0, z1)) return true;
  if (f.axisAligned) {
    const float gx0 = GridPos(lo.x, bmin[0], ics), gx1 = GridPos(hi.x, bmin[0], ics);
    int x0 = 0, x1 = 0;
    if (!CellRange(gx0, gx1, w, x0, x1)) return true;
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x)
        if (!cell(x, z)) return false;
    // A side face on a grid line falls in the cell beyond it, as a wall up to the top: Recast
    // gives a box aligned with the grid that rim along its +x and +z faces.
    const int rx = static_cast<int>(gx1), rz = static_cast<int>(gz1);
    if (gx1 == std::floor(gx1) && rx >= 0 && rx < w)
      for (int z = z0; z <= z1; ++z)
        if (!rim(rx, z)) return false;
    if (gz1 == std::floor(gz1) && rz >= 0 && rz < h)
      for (int x = x0; x <= x1; ++x)
        if (!rim(x, rz)) return false;
    return true;
  }
  for (int z = z0; z <= z1; ++z) {
    const float cz = bmin[2] + static_cast<float>(z) * cs;
    float xa = 0.0f, xb = 0.0f;
    int x0 = 0, x1 = 0;
    if (!StripExtent(f, cz, cz + cs, xa, xb) ||
        !CellRange((xa - bmin[0]) * ics, (xb - bmin[0]) * ics, w, x0, x1))
      continue;
    for (int x = x0; x <= x1; ++x)
      if (!cell(x, z)) return false;
  }
  return true;
}

unsigned char TopArea(float maxSlope) {
  // A level top face is walkable under the same test Recast applies to a triangle's normal.
  return 1.0f > std::cos(maxSlope / 180.0f * RC_PI) ? RC_WALKABLE_AREA : RC_NULL_AREA;
}
}  // namespace

bool IsUprightNavBox(const NavBox& box, float cellSize, float cellHeight) {
  return UprightAxis(box, cellSize, cellHeight) >= 0;
}

bool RasterizeNavBoxTriangles(rcContext& ctx, rcHeightfield& hf,
                              const std::vector<const NavBox*>& boxes, float maxSlope,
                              int flagMergeThr, NavRasterScratch& scratch) {
  scratch.verts.clear();
  for (const NavBox* b : boxes) AppendBoxTriangles(*b, scratch.verts);
  const int nt = static_cast<int>(scratch.verts.size() / 9);
  if (nt == 0) return true;
  scratch.areas.assign(static_cast<std::size_t>(nt), RC_NULL_AREA);
  scratch.tris.resize(static_cast<std::size_t>(nt) * 3);
  for (int i = 0; i < nt * 3; ++i) scratch.tris[static_cast<std::size_t>(i)] = i;
  rcMarkWalkableTriangles(&ctx, maxSlope, scratch.verts.data(), nt * 3, scratch.tris.data(), nt,
                          scratch.areas.data());
  return rcRasterizeTriangles(&ctx, scratch.verts.data(), nt * 3, scratch.tris.data(),
                              scratch.areas.data(), nt, hf, flagMergeThr);
}

bool RasterizeNavBoxes(rcContext& ctx, rcHeightfield& hf, const std::vector<const NavBox*>& boxes,
                       float maxSlope, int flagMergeThr, NavRasterScratch& scratch) {
  const unsigned char topArea = TopArea(maxSlope);
  std::vector<const NavBox*>& tilted = scratch.tilted;
  tilted.clear();
  for (const NavBox* b : boxes) {
    const int up = UprightAxis(*b, hf.cs, hf.ch);
    if (up < 0) {
      tilted.push_back(b);
      continue;
    }
    const UprightSpans u = SpansOf(*b, hf.bmin, hf.bmax, hf.ch);
    if (!u.inside) continue;
    const unsigned char area = u.topInside ? topArea : RC_NULL_AREA;
    const bool ok = CoverUpright(
        *b, up, hf.bmin, hf.cs, hf.width, hf.height,
        [&](int x, int z) {
          return rcAddSpan(&ctx, hf, x, z, u.bottom, u.top, area, flagMergeThr);
        },
        [&](int x, int z) {
          return rcAddSpan(&ctx, hf, x, z, u.bottom, u.rimTop, RC_NULL_AREA, flagMergeThr);
        });
    if (!ok) return false;
  }
  return RasterizeNavBoxTriangles(ctx, hf, tilted, maxSlope, flagMergeThr, scratch);
}

bool IsFlatNavTile(const std::vector<const NavBox*>& boxes, const rcConfig& cfg) {
  if (boxes.empty() || cfg.walkableClimb < 1 || cfg.walkableHeight > 255) return false;
  const float top = boxes[0]->Max().y;
  for (const NavBox* b : boxes)
    if (b->Max().y != top || UprightAxis(*b, cfg.cs, cfg.ch) < 0) return false;
  return true;
}

namespace {
enum FlatCell : unsigned char { kEmpty, kRim, kWalkable };

std::size_t CellIndex(int x, int z, int w) {
  return static_cast<std::size_t>(x) + static_cast<std::size_t>(z) * static_cast<std::size_t>(w);
}

// Marks the columns of the grid of `cfg` that the boxes of a flat tile cover (walkable where a
// top face lies inside the field, rim elsewhere); returns the top of the walkable spans.
unsigned short MarkFlatCells(const std::vector<const NavBox*>& boxes, const rcConfig& cfg,
                             std::vector<unsigned char>& cells) {
  const int w = cfg.width, h = cfg.height;
  cells.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), kEmpty);
  const unsigned char topArea = TopArea(cfg.walkableSlopeAngle);
  unsigned short top = 0;
  for (const NavBox* b : boxes) {
    const UprightSpans u = SpansOf(*b, cfg.bmin, cfg.bmax, cfg.ch);
    if (!u.inside) continue;
    if (u.topInside) top = u.top;
    const unsigned char mark = u.topInside && topArea != RC_NULL_AREA ? kWalkable : kRim;
    CoverUpright(
        *b, UprightAxis(*b, cfg.cs, cfg.ch), cfg.bmin, cfg.cs, w, h,
        [&](int x, int z) {
          unsigned char& c = cells[CellIndex(x, z, w)];
          c = std::max(c, mark);
          return true;
        },
        [&](int x, int z) {
          unsigned char& c = cells[CellIndex(x, z, w)];
          c = std::max(c, static_cast<unsigned char>(kRim));
          return true;
        });
  }
  return top;
}

// Numbers the walkable columns that are no ledge into `index` (-1 for the others); returns how
// many there are. Recast's ledge filter: a walkable column beside an empty one or the edge of
// the field is a ledge. Every walkable column tops out at the same voxel and rims stand at most
// one voxel lower, within the climb, so nothing else is one.
int IndexWalkableCells(const std::vector<unsigned char>& cells, int w, int h,
                       std::vector<int>& index) {
  const auto open = [&](int x, int z) {
    return x >= 0 && z >= 0 && x < w && z < h && cells[CellIndex(x, z, w)] != kEmpty;
  };
  index.assign(cells.size(), -1);
  int count = 0;
  for (int z = 0; z < h; ++z)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = CellIndex(x, z, w);
      if (cells[i] != kWalkable) continue;
      bool ledge = false;
      for (int d = 0; d < 4 && !ledge; ++d)
        ledge = !open(x + rcGetDirOffsetX(d), z + rcGetDirOffsetY(d));
      if (!ledge) index[i] = count++;
    }
  return count;
}

// Fills `chf` with one walkable span at `top` in every indexed column of the grid of `cfg`,
// linked to the indexed columns beside it. False when out of memory.
bool WriteFlatCompactHeightfield(const rcConfig& cfg, const std::vector<int>& index, int count,
                                 unsigned short top, rcCompactHeightfield& chf) {
  const int w = cfg.width, h = cfg.height;
  chf.width = w;
  chf.height = h;
  chf.spanCount = count;
  chf.walkableHeight = cfg.walkableHeight;
  chf.walkableClimb = cfg.walkableClimb;
  chf.maxRegions = 0;
  rcVcopy(chf.bmin, cfg.bmin);
  rcVcopy(chf.bmax, cfg.bmax);
  chf.bmax[1] += static_cast<float>(cfg.walkableHeight) * cfg.ch;
  chf.cs = cfg.cs;
  chf.ch = cfg.ch;
  const std::size_t spans = static_cast<std::size_t>(std::max(count, 1));
  chf.cells =
      static_cast<rcCompactCell*>(rcAlloc(sizeof(rcCompactCell) * index.size(), RC_ALLOC_PERM));
  chf.spans = static_cast<rcCompactSpan*>(rcAlloc(sizeof(rcCompactSpan) * spans, RC_ALLOC_PERM));
  chf.areas = static_cast<unsigned char*>(rcAlloc(spans, RC_ALLOC_PERM));
  if (!chf.cells || !chf.spans || !chf.areas) return false;
  std::memset(chf.cells, 0, sizeof(rcCompactCell) * index.size());
  std::memset(chf.spans, 0, sizeof(rcCompactSpan) * spans);
  for (int z = 0; z < h; ++z)
    for (int x = 0; x < w; ++x) {
      const std::size_t i = CellIndex(x, z, w);
      if (index[i] < 0) continue;
      rcCompactCell& c = chf.cells[i];
      c.index = static_cast<unsigned int>(index[i]);
      c.count = 1;
      rcCompactSpan& s = chf.spans[index[i]];
      s.y = top;
      s.h = 0xff;
      chf.areas[index[i]] = RC_WALKABLE_AREA;
      for (int d = 0; d < 4; ++d) {
        const int nx = x + rcGetDirOffsetX(d), nz = z + rcGetDirOffsetY(d);
        const bool linked =
            nx >= 0 && nz >= 0 && nx < w && nz < h && index[CellIndex(nx, nz, w)] >= 0;
        rcSetCon(s, d, linked ? 0 : RC_NOT_CONNECTED);
      }
    }
  return true;
}
}  // namespace

bool BuildFlatCompactHeightfield(const std::vector<const NavBox*>& boxes, const rcConfig& cfg,
                                 NavFlatScratch& scratch, rcCompactHeightfield& chf) {
  const unsigned short top = MarkFlatCells(boxes, cfg, scratch.cells);
  const int count = IndexWalkableCells(scratch.cells, cfg.width, cfg.height, scratch.index);
  return WriteFlatCompactHeightfield(cfg, scratch.index, count, top, chf);
}
