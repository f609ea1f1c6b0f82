#pragma once
// Internal: builds the Detour data of navigation mesh tiles from world-space boxes. One builder
// serves every tile of a mesh and keeps its scratch memory between them.

#include <memory>
#include <vector>

#include "platform/nav/nav_geometry_internal.h"
#include "platform/nav/nav_mesh_settings.h"

struct NavTileData {
  unsigned char* data = nullptr;  // allocated with dtAlloc; the mesh frees it
  int size = 0;
};

class NavTileBuilder {
 public:
  explicit NavTileBuilder(const NavMeshSettings& s);
  ~NavTileBuilder();
  NavTileBuilder(const NavTileBuilder&) = delete;
  NavTileBuilder& operator=(const NavTileBuilder&) = delete;

  // Tile (tx, tz) covers x in [tx, tx + 1) * tile width and likewise z. `walkables` and
  // `obstacles` are the boxes that may touch it. Empty data when nothing walkable lies there.
  NavTileData Build(int tx, int tz, const std::vector<const NavBox*>& walkables,
                    const std::vector<const NavBox*>& obstacles);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Width of one tile in world units.
inline float NavTileWidth(const NavMeshSettings& s) {
  return s.cellSize * static_cast<float>(s.tileCells);
}
// Margin around a tile whose geometry still shapes it, in world units.
float NavTileBorder(const NavMeshSettings& s);
