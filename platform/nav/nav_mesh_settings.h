#pragma once
// How the navigation mesh is built and how many agents it serves.

#include <cstddef>

struct NavMeshSettings {
  float cellSize = 0.25f;   // horizontal voxel size, units
  float cellHeight = 0.1f;  // vertical voxel size, units
  int tileCells = 48;  // tile width in cells; obstacle changes rebuild only the tiles they touch
  float agentRadius = 0.5f;   // the mesh keeps this far from walls and obstacles
  float agentHeight = 2.0f;   // lowest headroom that counts as walkable
  float maxClimb = 0.4f;      // highest step an agent walks up
  float maxSlope = 45.0f;     // steepest walkable slope, degrees
  float snapDistance = 2.0f;  // an agent off the mesh snaps to it from this far at most
  // Most tiles one navigation step rebuilds; the rest follow in the next steps. 0: no limit, the
  // mesh matches the scene at the end of the step of every change (a whole level's first build
  // then costs a few milliseconds in one frame).
  int maxTilesPerStep = 0;
  // Bytes of built tiles kept for shapes that come back unchanged (a scene loaded again, an
  // obstacle shown again), across scene loads; 0: every tile is built afresh.
  std::size_t tileCacheBytes = std::size_t{8} << 20;
  int maxAgents = 256;
  int maxTiles = 4096;
};
