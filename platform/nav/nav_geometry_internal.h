#pragma once
// Internal: world-space boxes the navigation mesh is built from, and how they are compared
// between frames.

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/vec3.h"

class SceneNode;

// Coordinates beyond this are refused: tile indices must fit and Recast's grids stay small.
constexpr float kNavWorldLimit = 1.0e5f;

// True when every coordinate of `p` is finite and within kNavWorldLimit of the origin.
inline bool WithinNavWorld(Vec3 p) {
  return std::fabs(p.x) < kNavWorldLimit && std::fabs(p.y) < kNavWorldLimit &&
         std::fabs(p.z) < kNavWorldLimit;
}

// A point of Recast and Detour (x, y, z floats) as a vector.
inline Vec3 ToVec3(const float* p) {
  return {p[0], p[1], p[2]};
}

// An oriented box as its eight world corners; corner i has +x when bit 0 is set, +y for bit 1,
// +z for bit 2 (in the node's local axes).
struct NavBox {
  std::uint64_t id = 0;  // the component it comes from
  std::array<Vec3, 8> corners;

  Vec3 Min() const;
  Vec3 Max() const;
  bool operator==(const NavBox& o) const { return id == o.id && corners == o.corners; }
};

// The box `size` centred at `center` in the local space of `node`, in world space.
NavBox MakeNavBox(std::uint64_t id, const SceneNode& node, Vec3 center, Vec3 size);

// Twelve outward-facing triangles of a box as vertex triples (x, y, z) x 3.
std::array<float, 108> BoxTriangles(const NavBox& box);
void AppendBoxTriangles(const NavBox& box, std::vector<float>& out);

// Height of the upward-facing surface of `box` (no steeper than `maxSlope` degrees) under the
// point (x, z) that lies nearest to `nearY`; false when no such surface is above or below it.
bool BoxSurfaceHeight(const NavBox& box, float x, float z, float maxSlope, float nearY, float& y);

// Convex hull of the box corners seen from above, as (x, 0, z) vertex triples, counter-clockwise.
std::vector<float> FootprintHull(const NavBox& box);

// An axis-aligned rectangle on the ground plane.
struct NavRect {
  float minX, minZ, maxX, maxZ;
  bool Overlaps(const NavRect& o) const {
    return minX <= o.maxX && o.minX <= maxX && minZ <= o.maxZ && o.minZ <= maxZ;
  }
};
inline NavRect RectOf(const NavBox& b) {
  const Vec3 lo = b.Min(), hi = b.Max();
  return {lo.x, lo.z, hi.x, hi.z};
}
