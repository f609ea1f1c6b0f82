#pragma once
// The vertices and triangles of each primitive mesh (mesh_renderer.h), built once on the CPU.
//
// Every shape fits the box -0.5..0.5 on each axis, so that the renderer scales it by the
// renderer's size. A capsule's vertices also carry which cap they belong to (stretch +1 top,
// -1 bottom): the vertex shader gives the caps the diameter min(size.x, size.z) and moves them
// apart to the size's height, so that one mesh serves every capsule without stretching its caps.
// Triangles wind so that (b - a) x (c - a) points out of the shape.

#include <cstdint>
#include <vector>

#include "platform/core/vec3.h"
#include "platform/ui/mesh_renderer.h"

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  float stretch = 0.0f;  // capsules: +1 top cap, -1 bottom cap; 0 for the other shapes
};

struct PrimitiveMeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;  // three per triangle
  bool closed = true;                  // false: seen from both sides (the plane)
};

// Round shapes come in kMeshDetailLevels levels of detail, 0 the finest: a shape small on the
// screen is drawn with fewer triangles (Mesa's software renderer pays for every triangle).
inline constexpr int kMeshDetailLevels = 3;

// The mesh of `mesh` at level of detail `detail` (clamped to the levels; boxes and planes have
// one); empty for PrimitiveMesh::None and for values outside the enumeration.
PrimitiveMeshData BuildPrimitiveMesh(PrimitiveMesh mesh, int detail = 0);
// The level of detail for a shape whose radius covers `radiusPixels` on the screen.
int MeshDetailFor(float radiusPixels);

// The primitives that have a mesh, in the order the renderer keeps them.
inline constexpr PrimitiveMesh kDrawnPrimitives[] = {PrimitiveMesh::Box, PrimitiveMesh::Sphere,
                                                     PrimitiveMesh::Capsule,
                                                     PrimitiveMesh::Cylinder, PrimitiveMesh::Plane};
inline constexpr int kDrawnPrimitiveCount = 5;
// Index of `mesh` in kDrawnPrimitives, -1 for none and unknown values.
int DrawnPrimitiveIndex(PrimitiveMesh mesh);
