/*
 * Turns the boxes of a tile into a hashed key and keeps built tile data under it. NavTileInput::Of
 * makes the key, Find narrows by hash, confirms by full comparison and moves the hit to the front
 * of the list, and Store adds at the front and evicts from the back. The list owns the entries
 * while the index holds iterators into it, so both must change together.
 */
#include <algorithm>
#include <cstring>

#include "platform/nav/nav_tile_cache_internal.h"

namespace {
bool BoxLess(const NavBox* a, const NavBox* b) {
  for (std::size_t i = 0; i < 8; ++i) {
    const Vec3 p = a->corners[i], q = b->corners[i];
    if (p.x != q.x) return p.x < q.x;
    if (p.y != q.y) return p.y < q.y;
    if (p.z != q.z) return p.z < q.z;
  }
  return false;
}

void Append(const std::vector<const NavBox*>& boxes, std::vector<float>& out) {
  // The count in front keeps the two groups apart: one walkable and two obstacles give 1, 24
  // floats, 2, 48 floats, which differs from two walkables and one obstacle.
  out.push_back(static_cast<float>(boxes.size()));
  for (const NavBox* b : boxes)
    for (const Vec3& c : b->corners) out.insert(out.end(), {c.x, c.y, c.z});
}

std::uint64_t Fnv1a(const void* bytes, std::size_t n, std::uint64_t h) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}
}  // namespace

NavTileInput NavTileInput::Of(int tx, int tz, std::vector<const NavBox*>& walkables,
                              std::vector<const NavBox*>& obstacles) {
  std::sort(walkables.begin(), walkables.end(), BoxLess);
  std::sort(obstacles.begin(), obstacles.end(), BoxLess);
  NavTileInput in;
  in.tx = tx;
  in.tz = tz;
  in.values.reserve(2 + 24 * (walkables.size() + obstacles.size()));
  Append(walkables, in.values);
  Append(obstacles, in.values);
  const int place[2] = {tx, tz};
  in.hash = Fnv1a(place, sizeof(place), 14695981039346656037ull);
  in.hash = Fnv1a(in.values.data(), in.values.size() * sizeof(float), in.hash);
  return in;
}

bool NavTileInput::operator==(const NavTileInput& o) const {
  // Bit for bit: the build sees exactly these numbers.
  return tx == o.tx && tz == o.tz && values.size() == o.values.size() &&
         std::memcmp(values.data(), o.values.data(), values.size() * sizeof(float)) == 0;
}

const std::vector<unsigned char>* NavTileCache::Find(const NavTileInput& input) {
  const auto [first, last] = index_.equal_range(input.hash);
  for (auto it = first; it != last; ++it) {
    if (!(it->second->input == input)) continue;
    // Splicing relinks the entry without moving it, so the iterator in index_ stays valid.
    entries_.splice(entries_.begin(), entries_, it->second);
    return &entries_.front().data;
  }
  return nullptr;
}

void NavTileCache::Store(NavTileInput input, std::vector<unsigned char> data) {
  if (maxBytes_ == 0) return;
  const auto [first, last] = index_.equal_range(input.hash);
  for (auto it = first; it != last; ++it) {
    if (!(it->second->input == input)) continue;
    // The cost and the list position are read through `it`, so the index entry goes last.
    bytes_ -= it->second->Cost();
    entries_.erase(it->second);
    index_.erase(it);
    break;
  }
  entries_.push_front({std::move(input), std::move(data)});
  bytes_ += entries_.front().Cost();
  index_.emplace(entries_.front().input.hash, entries_.begin());
  // An entry larger than the whole budget pushes out all others and then itself.
  while (bytes_ > maxBytes_ && !entries_.empty()) {
    const auto victim = std::prev(entries_.end());
    const auto [vf, vl] = index_.equal_range(victim->input.hash);
    for (auto it = vf; it != vl; ++it)
      if (it->second == victim) {
        index_.erase(it);
        break;
      }
    bytes_ -= victim->Cost();
    entries_.erase(victim);
  }
}
