#pragma once
// Internal: writes walkable boxes into a Recast heightfield. A box standing upright (one of its
// axes vertical, any turn about it) is written directly: one solid span, from its bottom to its
// top face, in every column its footprint overlaps. Those are the cells and top heights Recast's
// triangle rasteriser gives the faces of the box, at a small part of the cost; other boxes go
// through the triangle rasteriser.

#include <Recast.h>

#include <vector>

#include "platform/nav/nav_geometry_internal.h"

// Reusable buffers for the boxes that go through the triangle rasteriser.
struct NavRasterScratch {
  std::vector<const NavBox*> tilted;
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
};

// True when one axis of `box` is vertical within a small part of the voxel size `cellSize` by
// `cellHeight`: its top face is flat and its footprint a parallelogram.
bool IsUprightNavBox(const NavBox& box, float cellSize, float cellHeight);

// Adds `boxes` to `hf` as solids whose upward faces no steeper than `maxSlope` degrees are
// walkable; spans whose tops lie within `flagMergeThr` voxels merge their walkable flags, as
// Recast does. False when Recast runs out of memory.
bool RasterizeNavBoxes(rcContext& ctx, rcHeightfield& hf, const std::vector<const NavBox*>& boxes,
                       float maxSlope, int flagMergeThr, NavRasterScratch& scratch);

// The same through Recast's triangle rasteriser only (the reference the direct path matches).
bool RasterizeNavBoxTriangles(rcContext& ctx, rcHeightfield& hf,
                              const std::vector<const NavBox*>& boxes, float maxSlope,
                              int flagMergeThr, NavRasterScratch& scratch);

// True when `boxes` (those of one tile) are all upright with one top height and the climb and
// headroom of `cfg` are within what a flat field can hold: such a tile's compact heightfield
// comes from BuildFlatCompactHeightfield.
bool IsFlatNavTile(const std::vector<const NavBox*>& boxes, const rcConfig& cfg);

// Reusable buffers for BuildFlatCompactHeightfield.
struct NavFlatScratch {
  std::vector<unsigned char> cells;
  std::vector<int> index;
};

// The compact heightfield Recast builds from the boxes of a flat tile (rasterised, filtered for
// low obstacles, ledges and headroom, compacted with its links), written directly over the grid
// of `cfg` (bounds, size, voxel, climb and headroom). False when out of memory.
bool BuildFlatCompactHeightfield(const std::vector<const NavBox*>& boxes, const rcConfig& cfg,
                                 NavFlatScratch& scratch, rcCompactHeightfield& chf);
