#pragma once
// How the navigation mesh is built and how many agents it serves.

struct NavMeshSettings {
  float cellSize = 0.25f;    // horizontal voxel size, units
  float cellHeight = 0.1f;   // vertical voxel size, units
  int tileCells = 48;        // tile width in cells; obstacle changes rebuild only the tiles they touch
  float agentRadius = 0.5f;  // the mesh keeps this far from walls and obstacles
  float agentHeight = 2.0f;  // lowest headroom that counts as walkable
  float maxClimb = 0.4f;     // highest step an agent walks up
  float maxSlope = 45.0f;    // steepest walkable slope, degrees
  float snapDistance = 2.0f; // an agent off the mesh snaps to it from this far at most
  int maxAgents = 256;
  int maxTiles = 4096;
};
