#include "platform/nav/nav_geometry.h"

#include <algorithm>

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
  for (int i = 0; i < 8; ++i) {
    const Vec3 local{center.x + ((i & 1) ? h.x : -h.x), center.y + ((i & 2) ? h.y : -h.y),
                     center.z + ((i & 4) ? h.z : -h.z)};
    box.corners[static_cast<std::size_t>(i)] = node.TransformPoint(local);
  }
  return box;
}

void AppendBoxTriangles(const NavBox& box, std::vector<float>& out) {
  // Faces as corner quads; each triangle is turned to face away from the box centre, which
  // holds for any rotation and for mirrored (negative) scales.
  static const int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                   {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
  Vec3 centre;
  for (const Vec3& c : box.corners) centre += c;
  centre = centre / 8.0f;
  auto emit = [&](Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 n = Vec3::Cross(b - a, c - a);
    if (Vec3::Dot(n, (a + b + c) / 3.0f - centre) < 0.0f) std::swap(b, c);
    for (const Vec3& v : {a, b, c}) out.insert(out.end(), {v.x, v.y, v.z});
  };
  for (const auto& f : kFaces) {
    const auto& k = box.corners;
    emit(k[static_cast<std::size_t>(f[0])], k[static_cast<std::size_t>(f[1])], k[static_cast<std::size_t>(f[2])]);
    emit(k[static_cast<std::size_t>(f[0])], k[static_cast<std::size_t>(f[2])], k[static_cast<std::size_t>(f[3])]);
  }
}

std::vector<float> FootprintHull(const NavBox& box) {
  struct P {
    float x, z;
  };
  std::vector<P> pts;
  for (const Vec3& c : box.corners) pts.push_back({c.x, c.z});
  std::sort(pts.begin(), pts.end(), [](P a, P b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
  auto cross = [](P o, P a, P b) { return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x); };
  std::vector<P> hull(2 * pts.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
    hull[k++] = pts[i];
  }
  for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
    hull[k++] = pts[i - 1];
  }
  hull.resize(k > 0 ? k - 1 : 0);
  std::vector<float> out;
  for (const P& p : hull) out.insert(out.end(), {p.x, 0.0f, p.z});
  return out;
}
