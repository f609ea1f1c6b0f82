#include "platform/physics/cell_grid.h"

#include <algorithm>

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
  scratch_.clear();
  big_.clear();
  bounds_ = Aabb{};
  bool first = true;
  for (const GridItem& it : items) {
    for (int a = 0; a < 3; ++a) {
      bounds_.lo[a] = first ? it.box.lo[a] : std::min(bounds_.lo[a], it.box.lo[a]);
      bounds_.hi[a] = first ? it.box.hi[a] : std::max(bounds_.hi[a], it.box.hi[a]);
    }
    first = false;
    const std::int32_t x0 = Cell(it.box.lo[0]), x1 = Cell(it.box.hi[0]);
    const std::int32_t z0 = Cell(it.box.lo[2]), z1 = Cell(it.box.hi[2]);
    const std::int64_t span = (std::int64_t{x1} - x0 + 1) * (std::int64_t{z1} - z0 + 1);
    if (span > kMaxCellsPerBox || span <= 0) {
      big_.push_back(it);
      continue;
    }
    for (std::int32_t ix = x0; ix <= x1; ++ix)
      for (std::int32_t iz = z0; iz <= z1; ++iz) scratch_.push_back({it.box, it.slot, ix, iz});
  }

  cx0_ = cz0_ = 0;
  cx1_ = cz1_ = -1;
  for (std::size_t i = 0; i < scratch_.size(); ++i) {
    const Entry& e = scratch_[i];
    cx0_ = i == 0 ? e.ix : std::min(cx0_, e.ix);
    cx1_ = i == 0 ? e.ix : std::max(cx1_, e.ix);
    cz0_ = i == 0 ? e.iz : std::min(cz0_, e.iz);
    cz1_ = i == 0 ? e.iz : std::max(cz1_, e.iz);
  }
  // Counting sort of the entries into buckets: the cells of the occupied rectangle when it has
  // at most a few cells per entry, else a power-of-two hash table at most half full.
  const std::int64_t width = std::int64_t{cx1_} - cx0_ + 1, depth = std::int64_t{cz1_} - cz0_ + 1;
  dense_ = width * depth <= static_cast<std::int64_t>(scratch_.size()) * 4 + 64;
  std::size_t buckets = 0;
  if (dense_) {
    depth_ = static_cast<std::size_t>(depth);
    buckets = static_cast<std::size_t>(width * depth);
  } else {
    unsigned bits = 4;
    while ((std::size_t{1} << bits) < scratch_.size() * 2) ++bits;
    shift_ = 64 - bits;
    buckets = std::size_t{1} << bits;
  }
  starts_.assign(buckets + 1, 0);
  for (const Entry& e : scratch_) ++starts_[Bucket(e.ix, e.iz) + 1];
  for (std::size_t b = 0; b < buckets; ++b) starts_[b + 1] += starts_[b];
  entries_.resize(scratch_.size());
  // starts_[b] serves as the fill cursor of bucket b, then is restored.
  for (const Entry& e : scratch_) entries_[starts_[Bucket(e.ix, e.iz)]++] = e;
  for (std::size_t b = buckets; b > 0; --b) starts_[b] = starts_[b - 1];
  starts_[0] = 0;
}

}  // namespace physics_detail
