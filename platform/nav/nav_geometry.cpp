/*
 * Turns oriented boxes into the shapes navigation works with: outward-facing triangles, surface
 * heights and ground footprints. MakeNavBox fixes the corner numbering that the face table in
 * BoxTriangles relies on. BoxSurfaceHeight then tests a point against those triangles, while
 * FootprintHull needs just the corners' x and z. The functions keep no state between calls.
 */
#include <algorithm>
#include <cmath>

#include "platform/nav/nav_geometry_internal.h"
#include "platform/scene/scene_node.h"

Vec3 NavBox::Min() const {
  Vec3 m = corners[0];
  for (const Vec3& c : corners) m = {std::min(m.x, c.x), std::min(m.y, c.y), std::min(m.z, c.z)};
  return m;
}

Vec3 NavBox::Max() const {
  Vec3 m = corners[0];
  for (const Vec3& c : corners) m = {std::max(m.x, c.x), std::max(m.y, c.y), std::max(m.z, c.z)};
  return m;
}

NavBox MakeNavBox(std::uint64_t id, const SceneNode& node, Vec3 center, Vec3 size) {
  NavBox box;
  box.id = id;
  const Vec3 h = size * 0.5f;
  // The bits of i choose the sides: i = 5 is binary 101, which gives +x, -y, +z. Corners are
  // transformed one by one, so rotation and scale of the node are kept.
  for (int i = 0; i < 8; ++i) {
    const Vec3 local{center.x + ((i & 1) ? h.x : -h.x), center.y + ((i & 2) ? h.y : -h.y),
                     center.z + ((i & 4) ? h.z : -h.z)};
    box.corners[static_cast<std::size_t>(i)] = node.TransformPoint(local);
  }
  return box;
}

std::array<float, 108> BoxTriangles(const NavBox& box) {
  // Faces as corner quads; each triangle is turned to face away from the box centre, which
  // holds for any rotation and for mirrored (negative) scales.
  static const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                   {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  Vec3 centre;
  for (const Vec3& c : box.corners) centre += c;
  centre = centre / 8.0f;
  // 6 faces x 2 triangles x 3 vertices x 3 floats = 108.
  std::array<float, 108> out{};
  std::size_t n = 0;
  auto emit = [&](Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 normal = Vec3::Cross(b - a, c - a);
    // A normal pointing towards the centre means the winding is inward; swapping two vertices
    // reverses it.
    if (Vec3::Dot(normal, (a + b + c) / 3.0f - centre) < 0.0f) std::swap(b, c);
    for (const Vec3& v : {a, b, c}) {
      out[n++] = v.x;
      out[n++] = v.y;
      out[n++] = v.z;
    }
  };
  for (const auto& f : kFaces) {
    const auto& k = box.corners;
    emit(k[static_cast<std::size_t>(f[0])], k[static_cast<std::size_t>(f[1])],
         k[static_cast<std::size_t>(f[2])]);
    emit(k[static_cast<std::size_t>(f[0])], k[static_cast<std::size_t>(f[2])],
         k[static_cast<std::size_t>(f[3])]);
  }
  return out;
}

void AppendBoxTriangles(const NavBox& box, std::vector<float>& out) {
  const auto tris = BoxTriangles(box);
  out.insert(out.end(), tris.begin(), tris.end());
}

bool BoxSurfaceHeight(const NavBox& box, float x, float z, float maxSlope, float nearY, float& y) {
  const Vec3 lo = box.Min(), hi = box.Max();
  // A cheap bounds test before any triangles are built. `y` is left untouched whenever the
  // function returns false.
  if (x < lo.x || x > hi.x || z < lo.z || z > hi.z) return false;
  const float minNormalY = std::cos(maxSlope * Mathf::kDeg2Rad);
  const auto tris = BoxTriangles(box);
  bool found = false;
  for (std::size_t t = 0; t < 12; ++t) {
    const float* v = &tris[t * 9];
    const Vec3 a{v[0], v[1], v[2]}, b{v[3], v[4], v[5]}, c{v[6], v[7], v[8]};
    const Vec3 normal = Vec3::Cross(b - a, c - a).Normalized();
    // A steeper face has a smaller normal.y: at 45 degrees the limit is about 0.707. Undersides
    // have a negative value and drop out too.
    if (normal.y < minNormalY) continue;
    // Barycentric coordinates of (x, z) in the triangle seen from above.
    const float d = (b.z - c.z) * (a.x - c.x) + (c.x - b.x) * (a.z - c.z);
    // Seen from above this triangle has almost no area, and dividing by d would blow up.
    if (std::fabs(d) < 1e-12f) continue;
    const float u = ((b.z - c.z) * (x - c.x) + (c.x - b.x) * (z - c.z)) / d;
    const float w = ((c.z - a.z) * (x - c.x) + (a.x - c.x) * (z - c.z)) / d;
    const float eps = -1e-5f;
    // The small tolerance keeps points on the diagonal shared by two triangles from being missed
    // by both through rounding.
    if (u < eps || w < eps || u + w > 1.0f - eps) continue;
    const float h = u * a.y + w * b.y + (1.0f - u - w) * c.y;
    // `y` is compared only once a height was found, so the caller's initial value has no
    // influence.
    if (!found || std::fabs(h - nearY) < std::fabs(y - nearY)) y = h;
    found = true;
  }
  return found;
}

// Builds the hull as two monotone chains over the points sorted by x, then z. For an upright box
// the eight corners fall on four distinct points, and the hull has four vertices.
std::vector<float> FootprintHull(const NavBox& box) {
  struct P {
    float x, z;
  };
  std::vector<P> pts;
  for (const Vec3& c : box.corners) pts.push_back({c.x, c.z});
  std::sort(pts.begin(), pts.end(),
            [](P a, P b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
  auto cross = [](P o, P a, P b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); };
  std::vector<P> hull(2 * pts.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  // Walks back for the other chain; t = k + 1 protects the finished first chain from being popped.
  for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
    hull[k++] = pts[i - 1];
  }
  // The second chain ends on the starting point, so the last entry repeats the first and is cut
  // off.
  hull.resize(k > 0 ? k - 1 : 0);
  std::vector<float> out;
  for (const P& p : hull) out.insert(out.end(), {p.x, 0.0f, p.z});
  return out;
}
