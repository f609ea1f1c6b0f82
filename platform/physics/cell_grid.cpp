#include <algorithm>

#include "platform/physics/cell_grid_internal.h"

namespace physics_detail {

void CellGrid::Clear() {
  entries_.clear();
  big_.clear();
  starts_.assign(2, 0);
  shift_ = 63;
  dense_ = false;
  cx0_ = cz0_ = 0;
  cx1_ = cz1_ = -1;
  bounds_ = Aabb{};
}

void CellGrid::Build(const std::vector<GridItem>& items, float cellSize) {
  cell_ = cellSize > 0.0f ? cellSize : 1.0f;
  inv_ = 1.0f / cell_;
  big_.clear();
  bounds_ = Aabb{};
  // The items are read three times (extent, counts, placement) rather than copied once per
  // cell: they are fewer bytes than the entries and stay in cache.
  const auto cellsOf = [this](const Aabb& b, std::int32_t& x0, std::int32_t& x1, std::int32_t& z0,
                              std::int32_t& z1) {
    x0 = Cell(b.lo[0]);
    x1 = Cell(b.hi[0]);
    z0 = Cell(b.lo[2]);
    z1 = Cell(b.hi[2]);
    const std::int64_t span = (std::int64_t{x1} - x0 + 1) * (std::int64_t{z1} - z0 + 1);
    return span > kMaxCellsPerBox || span <= 0 ? std::int64_t{0} : span;
  };
  bool first = true;
  std::size_t total = 0;
  cx0_ = cz0_ = 0;
  cx1_ = cz1_ = -1;
  for (const GridItem& it : items) {
    for (int a = 0; a < 3; ++a) {
      bounds_.lo[a] = first ? it.box.lo[a] : std::min(bounds_.lo[a], it.box.lo[a]);
      bounds_.hi[a] = first ? it.box.hi[a] : std::max(bounds_.hi[a], it.box.hi[a]);
    }
    first = false;
    std::int32_t x0, x1, z0, z1;
    const std::int64_t span = cellsOf(it.box, x0, x1, z0, z1);
    if (span == 0) {
      big_.push_back(it);
      continue;
    }
    cx0_ = total == 0 ? x0 : std::min(cx0_, x0);
    cx1_ = total == 0 ? x1 : std::max(cx1_, x1);
    cz0_ = total == 0 ? z0 : std::min(cz0_, z0);
    cz1_ = total == 0 ? z1 : std::max(cz1_, z1);
    total += static_cast<std::size_t>(span);
  }
  // Counting sort of the entries into buckets: the cells of the occupied rectangle when it has
  // at most a few cells per entry, else a power-of-two hash table at most half full.
  const std::int64_t width = std::int64_t{cx1_} - cx0_ + 1, depth = std::int64_t{cz1_} - cz0_ + 1;
  dense_ = width * depth <= static_cast<std::int64_t>(total) * 4 + 64;
  std::size_t buckets = 0;
  if (dense_) {
    width_ = static_cast<std::size_t>(width);
    buckets = static_cast<std::size_t>(width * depth);
  } else {
    unsigned bits = 4;
    while ((std::size_t{1} << bits) < total * 2) ++bits;
    shift_ = 64 - bits;
    buckets = std::size_t{1} << bits;
  }
  starts_.assign(buckets + 1, 0);
  const auto forEachCell = [&](auto&& visit) {
    for (const GridItem& it : items) {
      std::int32_t x0, x1, z0, z1;
      if (cellsOf(it.box, x0, x1, z0, z1) == 0) continue;
      for (std::int32_t iz = z0; iz <= z1; ++iz)
        for (std::int32_t ix = x0; ix <= x1; ++ix) visit(it, ix, iz);
    }
  };
  forEachCell(
      [&](const GridItem&, std::int32_t ix, std::int32_t iz) { ++starts_[Bucket(ix, iz) + 1]; });
  for (std::size_t b = 0; b < buckets; ++b) starts_[b + 1] += starts_[b];
  entries_.resize(total);
  // starts_[b] serves as the fill cursor of bucket b, then is restored.
  forEachCell([&](const GridItem& it, std::int32_t ix, std::int32_t iz) {
    entries_[starts_[Bucket(ix, iz)]++] = {it.box, it.slot, ix, iz};
  });
  for (std::size_t b = buckets; b > 0; --b) starts_[b] = starts_[b - 1];
  starts_[0] = 0;
}

}  // namespace physics_detail
