#include "frontend/primitive_mesh_data.h"

#include <cmath>

#include "platform/core/mathf.h"

namespace {

constexpr int kSegments = 20;  // around the y axis
constexpr int kRings = 12;     // pole to pole of a sphere (even: a capsule splits it at the middle)

std::uint16_t Add(PrimitiveMeshData& m, Vec3 position, Vec3 normal, float stretch = 0.0f) {
  m.vertices.push_back({position, normal, stretch});
  return static_cast<std::uint16_t>(m.vertices.size() - 1);
}

// Where a vertex lies on a shape whose capsule caps are pulled apart by a unit: the stretched side
// of a capsule has no area before.
Vec3 Stretched(const MeshVertex& v) {
  return v.position + Vec3{0, 0.5f * v.stretch, 0};
}

// Adds triangle a b c, turned to face outwards (along its vertices' normals); a triangle without
// area (at a pole) is left out.
void Triangle(PrimitiveMeshData& m, std::uint16_t a, std::uint16_t b, std::uint16_t c) {
  const MeshVertex& va = m.vertices[a];
  const MeshVertex& vb = m.vertices[b];
  const MeshVertex& vc = m.vertices[c];
  const Vec3 n = Vec3::Cross(Stretched(vb) - Stretched(va), Stretched(vc) - Stretched(va));
  if (n.SqrLength() < 1e-12f) return;
  const bool outwards = Vec3::Dot(n, va.normal + vb.normal + vc.normal) > 0.0f;
  m.indices.insert(m.indices.end(), {a, outwards ? b : c, outwards ? c : b});
}

void Quad(PrimitiveMeshData& m, std::uint16_t a, std::uint16_t b, std::uint16_t c,
          std::uint16_t d) {
  Triangle(m, a, b, c);
  Triangle(m, a, c, d);
}

Vec3 Around(float angle, float radius, float y) {
  return {std::cos(angle) * radius, y, std::sin(angle) * radius};
}

PrimitiveMeshData Box() {
  PrimitiveMeshData m;
  const Vec3 axes[3] = {Vec3::Right(), Vec3::Up(), Vec3::Forward()};
  for (int axis = 0; axis < 3; ++axis)
    for (float side : {1.0f, -1.0f}) {
      const Vec3 n = axes[axis] * side;
      const Vec3 u = axes[(axis + 1) % 3] * 0.5f;
      const Vec3 v = axes[(axis + 2) % 3] * 0.5f;
      const Vec3 c = n * 0.5f;
      Quad(m, Add(m, c - u - v, n), Add(m, c + u - v, n), Add(m, c + u + v, n),
           Add(m, c - u + v, n));
    }
  return m;
}

// Rows of a sphere from the top pole down; a capsule doubles the equator, the top row's copy in
// the top cap and the other in the bottom cap, so that the side between them can stretch.
PrimitiveMeshData Sphere(bool capsule) {
  PrimitiveMeshData m;
  std::vector<std::uint16_t> previous;
  auto row = [&](int ring, float stretch) {
    const float theta = Mathf::kPi * static_cast<float>(ring) / kRings;
    std::vector<std::uint16_t> current;
    for (int s = 0; s <= kSegments; ++s) {
      const float phi = 2.0f * Mathf::kPi * static_cast<float>(s) / kSegments;
      const Vec3 n = Around(phi, std::sin(theta), std::cos(theta));
      current.push_back(Add(m, n * 0.5f, n, stretch));
    }
    if (!previous.empty())
      for (int s = 0; s < kSegments; ++s)
        Quad(m, previous[s], previous[s + 1], current[s + 1], current[s]);
    previous = current;
  };
  for (int ring = 0; ring <= kRings; ++ring) {
    if (!capsule) {
      row(ring, 0.0f);
      continue;
    }
    if (ring <= kRings / 2) row(ring, 1.0f);
    if (ring >= kRings / 2) row(ring, -1.0f);
  }
  return m;
}

PrimitiveMeshData Cylinder() {
  PrimitiveMeshData m;
  for (int s = 0; s < kSegments; ++s) {
    const float a0 = 2.0f * Mathf::kPi * static_cast<float>(s) / kSegments;
    const float a1 = 2.0f * Mathf::kPi * static_cast<float>(s + 1) / kSegments;
    const Vec3 n0 = Around(a0, 1.0f, 0.0f), n1 = Around(a1, 1.0f, 0.0f);
    Quad(m, Add(m, Around(a0, 0.5f, -0.5f), n0), Add(m, Around(a1, 0.5f, -0.5f), n1),
         Add(m, Around(a1, 0.5f, 0.5f), n1), Add(m, Around(a0, 0.5f, 0.5f), n0));
    for (float y : {0.5f, -0.5f}) {
      const Vec3 n{0, y * 2.0f, 0};
      Triangle(m, Add(m, {0, y, 0}, n), Add(m, Around(a0, 0.5f, y), n),
               Add(m, Around(a1, 0.5f, y), n));
    }
  }
  return m;
}

PrimitiveMeshData Plane() {
  PrimitiveMeshData m;
  const Vec3 n = Vec3::Up();
  Quad(m, Add(m, {-0.5f, 0, -0.5f}, n), Add(m, {0.5f, 0, -0.5f}, n), Add(m, {0.5f, 0, 0.5f}, n),
       Add(m, {-0.5f, 0, 0.5f}, n));
  m.closed = false;
  return m;
}

}  // namespace

PrimitiveMeshData BuildPrimitiveMesh(PrimitiveMesh mesh) {
  switch (mesh) {
    case PrimitiveMesh::Box:
      return Box();
    case PrimitiveMesh::Sphere:
      return Sphere(false);
    case PrimitiveMesh::Capsule:
      return Sphere(true);
    case PrimitiveMesh::Cylinder:
      return Cylinder();
    case PrimitiveMesh::Plane:
      return Plane();
    case PrimitiveMesh::None:
      break;
  }
  return {};
}

int DrawnPrimitiveIndex(PrimitiveMesh mesh) {
  for (int i = 0; i < kDrawnPrimitiveCount; ++i)
    if (kDrawnPrimitives[i] == mesh) return i;
  return -1;
}
