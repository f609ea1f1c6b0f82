#pragma once
// The physics world's own broadphase: a uniform grid over the ground plane (x, z) holding
// axis-aligned boxes by collider slot. A box spanning several cells is entered in each; a query
// visits every slot whose box overlaps the query box exactly once (in the one cell that holds
// the low corner of the two boxes' overlap), so no pair needs deduplicating afterwards. Boxes
// spanning too many cells are kept aside and tested against every query. The entries lie in one
// flat array sorted by cell: row by row over the occupied rectangle when that is compact (rows
// along x, one after the other along z, so neighbouring cells are neighbours in memory; colliders
// made row by row are then visited in the order they lie in the flat slots), else by a hash of
// the cell.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace physics_detail {

// Axis-aligned box; lo <= hi on every axis for a box that holds anything.
struct Aabb {
  float lo[3] = {0, 0, 0};
  float hi[3] = {0, 0, 0};

  bool Overlaps(const Aabb& o) const {
    return lo[0] <= o.hi[0] && o.lo[0] <= hi[0] && lo[1] <= o.hi[1] && o.lo[1] <= hi[1] &&
           lo[2] <= o.hi[2] && o.lo[2] <= hi[2];
  }
};

// One box to enter into the grid.
struct GridItem {
  Aabb box;
  std::uint32_t slot = 0;
};

class CellGrid {
 public:
  // Replaces the contents by `items`, in cells of `cellSize` (> 0) units.
  void Build(const std::vector<GridItem>& items, float cellSize);
  void Clear();

  float CellSize() const { return cell_; }
  bool Empty() const { return entries_.empty() && big_.empty(); }
  // The union of all boxes held (meaningless when empty).
  const Aabb& Bounds() const { return bounds_; }

  // Calls visit(slot) once for each slot whose box overlaps `q`.
  // Calls visit(box, slot) once for each item held, neighbours in space mostly in a row.
  template <class Visit>
  void ForEachItem(Visit&& visit) const {
    for (const GridItem& b : big_) visit(b.box, b.slot);
    for (const Entry& e : entries_)
      if (Cell(e.box.lo[0]) == e.ix && Cell(e.box.lo[2]) == e.iz) visit(e.box, e.slot);
  }

  // Calls visit(slotA, slotB) once for each pair of items held whose boxes overlap: cell by
  // cell, in the cell holding the low corner of their overlap.
  template <class Visit>
  void ForEachOverlap(Visit&& visit) const {
    for (std::size_t i = 0; i < big_.size(); ++i) {
      for (std::size_t j = i + 1; j < big_.size(); ++j)
        if (big_[i].box.Overlaps(big_[j].box)) visit(big_[i].slot, big_[j].slot);
      for (const Entry& e : entries_)
        if (Cell(e.box.lo[0]) == e.ix && Cell(e.box.lo[2]) == e.iz && e.box.Overlaps(big_[i].box))
          visit(big_[i].slot, e.slot);
    }
    for (std::size_t b = 0; b + 1 < starts_.size(); ++b)
      for (std::uint32_t k = starts_[b], end = starts_[b + 1]; k < end; ++k) {
        const Entry& e = entries_[k];
        for (std::uint32_t m = k + 1; m < end; ++m) {
          const Entry& f = entries_[m];
          if (f.ix == e.ix && f.iz == e.iz && e.box.Overlaps(f.box) && Owns(e, f.box))
            visit(e.slot, f.slot);
        }
      }
  }

  template <class Visit>
  void Query(const Aabb& q, Visit&& visit) const {
    for (const GridItem& b : big_)
      if (b.box.Overlaps(q)) visit(b.slot);
    if (entries_.empty()) return;
    const std::int32_t x0 = std::max(Cell(q.lo[0]), cx0_), x1 = std::min(Cell(q.hi[0]), cx1_);
    const std::int32_t z0 = std::max(Cell(q.lo[2]), cz0_), z1 = std::min(Cell(q.hi[2]), cz1_);
    const std::int64_t span = (std::int64_t{x1} - x0 + 1) * (std::int64_t{z1} - z0 + 1);
    if (span <= 0) return;
    if (static_cast<std::uint64_t>(span) > entries_.size()) {
      // Larger than the grid's contents: a pass over all entries is cheaper than the cells.
      for (const Entry& e : entries_)
        if (e.box.Overlaps(q) && Owns(e, q)) visit(e.slot);
      return;
    }
    for (std::int32_t iz = z0; iz <= z1; ++iz)
      for (std::int32_t ix = x0; ix <= x1; ++ix) {
        const std::size_t b = Bucket(ix, iz);
        for (std::uint32_t k = starts_[b], end = starts_[b + 1]; k < end; ++k) {
          const Entry& e = entries_[k];
          if (e.ix == ix && e.iz == iz && e.box.Overlaps(q) && Owns(e, q)) visit(e.slot);
        }
      }
  }

 private:
  struct Entry {
    Aabb box;
    std::uint32_t slot;
    std::int32_t ix, iz;
  };
  // A box spanning more cells than this is kept aside.
  static constexpr std::int64_t kMaxCellsPerBox = 64;

  std::int32_t Cell(float v) const {
    float f = v * inv_;
    // Clamped so that far or infinite coordinates stay representable (NaN goes low).
    if (!(f >= -1.0e9f)) f = -1.0e9f;
    if (!(f <= 1.0e9f)) f = 1.0e9f;
    const auto i = static_cast<std::int32_t>(f);
    return static_cast<float>(i) > f ? i - 1 : i;
  }
  std::size_t Bucket(std::int32_t ix, std::int32_t iz) const {
    if (dense_)
      return static_cast<std::size_t>(iz - cz0_) * width_ + static_cast<std::size_t>(ix - cx0_);
    std::uint64_t h = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(ix)) << 32) |
                      static_cast<std::uint32_t>(iz);
    h *= 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>(h >> shift_);
  }
  // The entry is the one of its box in the cell holding the low corner of its overlap with `q`.
  bool Owns(const Entry& e, const Aabb& q) const {
    return Cell(e.box.lo[0] > q.lo[0] ? e.box.lo[0] : q.lo[0]) == e.ix &&
           Cell(e.box.lo[2] > q.lo[2] ? e.box.lo[2] : q.lo[2]) == e.iz;
  }

  float cell_ = 1.0f, inv_ = 1.0f;
  unsigned shift_ = 63;
  bool dense_ = false;
  std::size_t width_ = 1;  // cells along x in the dense layout
  // The occupied cell rectangle.
  std::int32_t cx0_ = 0, cx1_ = -1, cz0_ = 0, cz1_ = -1;
  std::vector<std::uint32_t> starts_;  // bucket -> first entry; one more than the buckets
  std::vector<Entry> entries_;         // by bucket
  std::vector<GridItem> big_;
  Aabb bounds_;
};

}  // namespace physics_detail
