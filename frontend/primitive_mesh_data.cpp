#include "frontend/primitive_mesh_data.h"

#include <algorithm>
#include <cmath>

#include "platform/core/mathf.h"

namespace {

// Segments around the y axis and rings pole to pole (even: a capsule splits them at the
// middle), by level of detail.
struct Tessellation {
  int segments;
  int rings;
};
constexpr Tessellation kTessellation[kMeshDetailLevels] = {{24, 14}, {12, 6}, {8, 4}};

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
PrimitiveMeshData Sphere(bool capsule, Tessellation t) {
  const int segments = t.segments, rings = t.rings;
  PrimitiveMeshData m;
  std::vector<std::uint16_t> previous;
  auto row = [&](int ring, float stretch) {
    const float theta = Mathf::kPi * static_cast<float>(ring) / rings;
    std::vector<std::uint16_t> current;
    for (int s = 0; s <= segments; ++s) {
      const float phi = 2.0f * Mathf::kPi * static_cast<float>(s) / segments;
      const Vec3 n = Around(phi, std::sin(theta), std::cos(theta));
      current.push_back(Add(m, n * 0.5f, n, stretch));
    }
    if (!previous.empty())
      for (int s = 0; s < segments; ++s)
        Quad(m, previous[s], previous[s + 1], current[s + 1], current[s]);
    previous = current;
  };
  for (int ring = 0; ring <= rings; ++ring) {
    if (!capsule) {
      row(ring, 0.0f);
      continue;
    }
    if (ring <= rings / 2) row(ring, 1.0f);
    if (ring >= rings / 2) row(ring, -1.0f);
  }
  return m;
}

// A side of shared rings and two caps, each a fan around its centre sharing its ring.
PrimitiveMeshData Cylinder(Tessellation t) {
  const int segments = t.segments;
  PrimitiveMeshData m;
  auto angle = [&](int s) { return 2.0f * Mathf::kPi * static_cast<float>(s) / segments; };
  std::vector<std::uint16_t> bottom, top;
  for (int s = 0; s <= segments; ++s) {
    const Vec3 n = Around(angle(s), 1.0f, 0.0f);
    bottom.push_back(Add(m, Around(angle(s), 0.5f, -0.5f), n));
    top.push_back(Add(m, Around(angle(s), 0.5f, 0.5f), n));
  }
  for (int s = 0; s < segments; ++s) Quad(m, bottom[s], bottom[s + 1], top[s + 1], top[s]);
  for (float y : {0.5f, -0.5f}) {
    const Vec3 n{0, y * 2.0f, 0};
    const std::uint16_t centre = Add(m, {0, y, 0}, n);
    std::vector<std::uint16_t> ring;
    for (int s = 0; s < segments; ++s) ring.push_back(Add(m, Around(angle(s), 0.5f, y), n));
    for (int s = 0; s < segments; ++s) Triangle(m, centre, ring[s], ring[(s + 1) % segments]);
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

PrimitiveMeshData BuildPrimitiveMesh(PrimitiveMesh mesh, int detail) {
  const Tessellation t = kTessellation[detail < 0 ? 0 : std::min(detail, kMeshDetailLevels - 1)];
  switch (mesh) {
    case PrimitiveMesh::Box:
      return Box();
    case PrimitiveMesh::Sphere:
      return Sphere(false, t);
    case PrimitiveMesh::Capsule:
      return Sphere(true, t);
    case PrimitiveMesh::Cylinder:
      return Cylinder(t);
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

int MeshDetailFor(float radiusPixels) {
  if (radiusPixels > 48.0f) return 0;
  if (radiusPixels > 16.0f) return 1;
  return 2;
}
