// Every primitive has a mesh that fits the unit box, with unit normals and triangles that face
// out of the shape (culling keeps exactly the faces turned to the camera); none and values
// outside the enumeration have no mesh.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "frontend/primitive_mesh_data.h"
#include "tests/support/print_values.h"

namespace {

// Where a vertex lies once a capsule's caps are moved apart by a unit, as the vertex shader does
// for a capsule taller than wide.
Vec3 Placed(const MeshVertex& v) {
  return v.position + Vec3{0, 0.5f * v.stretch, 0};
}

TEST(PrimitiveMesh, EveryShapeAtEveryLevelOfDetailFitsTheUnitBoxAndFacesOutwards) {
  for (PrimitiveMesh kind : kDrawnPrimitives)
    for (int detail = 0; detail < kMeshDetailLevels; ++detail) {
      SCOPED_TRACE(EnumNamesOf(static_cast<PrimitiveMesh*>(nullptr))
                       .values[static_cast<std::size_t>(kind)]
                       .first +
                   " at level " + std::to_string(detail));
      const PrimitiveMeshData m = BuildPrimitiveMesh(kind, detail);
      ASSERT_FALSE(m.indices.empty());
      ASSERT_EQ(m.indices.size() % 3, 0u);
      EXPECT_EQ(m.closed, kind != PrimitiveMesh::Plane);
      for (const MeshVertex& v : m.vertices) {
        for (float c : {v.position.x, v.position.y, v.position.z})
          EXPECT_LE(std::fabs(c), 0.5f + 1e-5f);
        EXPECT_NEAR(v.normal.Length(), 1.0f, 1e-4f);
        EXPECT_EQ(v.stretch != 0.0f, kind == PrimitiveMesh::Capsule);
      }
      int inwards = 0;
      for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        ASSERT_LT(m.indices[i + 2], m.vertices.size());
        const Vec3 a = Placed(m.vertices[m.indices[i]]);
        const Vec3 b = Placed(m.vertices[m.indices[i + 1]]);
        const Vec3 c = Placed(m.vertices[m.indices[i + 2]]);
        const Vec3 facing = Vec3::Cross(b - a, c - a);
        // The shapes are convex around their centre (the plane faces up).
        const Vec3 out = kind == PrimitiveMesh::Plane ? Vec3::Up() : (a + b + c) / 3.0f;
        inwards += Vec3::Dot(facing, out) <= 0.0f;
      }
      EXPECT_EQ(inwards, 0);
    }
}

TEST(PrimitiveMesh, ShapesSmallerOnTheScreenTakeFewerTriangles) {
  EXPECT_EQ(MeshDetailFor(500.0f), 0);
  EXPECT_EQ(MeshDetailFor(0.0f), kMeshDetailLevels - 1);
  for (float r = 1.0f; r < 200.0f; r *= 1.5f) EXPECT_GE(MeshDetailFor(r), MeshDetailFor(r * 1.5f));
  for (PrimitiveMesh kind :
       {PrimitiveMesh::Sphere, PrimitiveMesh::Capsule, PrimitiveMesh::Cylinder})
    for (int detail = 1; detail < kMeshDetailLevels; ++detail)
      EXPECT_LT(BuildPrimitiveMesh(kind, detail).indices.size(),
                BuildPrimitiveMesh(kind, detail - 1).indices.size());
  EXPECT_EQ(BuildPrimitiveMesh(PrimitiveMesh::Box, 2).indices.size(), 36u) << "one level";
}

TEST(PrimitiveMesh, NoneAndUnknownValuesHaveNoMesh) {
  EXPECT_TRUE(BuildPrimitiveMesh(PrimitiveMesh::None).indices.empty());
  EXPECT_TRUE(BuildPrimitiveMesh(static_cast<PrimitiveMesh>(42)).indices.empty());
  EXPECT_EQ(DrawnPrimitiveIndex(PrimitiveMesh::None), -1);
  EXPECT_EQ(DrawnPrimitiveIndex(static_cast<PrimitiveMesh>(-3)), -1);
  for (int i = 0; i < kDrawnPrimitiveCount; ++i)
    EXPECT_EQ(DrawnPrimitiveIndex(kDrawnPrimitives[i]), i);
}

}  // namespace
