#pragma once
// Where the contact phase and the queries look for candidates: the live colliders under a body
// in a list by slot, the live static ones in a grid, and at each contact phase a grid of the
// moving ones. Both grids use cells twice the median collider width.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/physics/cell_grid_internal.h"
#include "platform/physics/collider_slots_internal.h"

namespace physics_detail {

struct Broadphase {
  std::vector<std::uint32_t> moving;  // live slots under a body, in slot order
  CellGrid staticGrid;                // live slots under no body
  CellGrid movingGrid;                // `moving`, as of the latest BuildMoving
  float cellSize = 1.0f;
  // The moving list and the static grid miss a change: a collider came or went, changed its
  // liveness, body or trigger flag, or a static one moved or changed its shape.
  bool stale = true;

  void Rebuild(const std::vector<SlotShape>& shapes) {
    stale = false;
    moving.clear();
    items_.clear();
    extents_.clear();
    for (std::uint32_t slot = 0; slot < shapes.size(); ++slot) {
      const SlotShape& s = shapes[slot];
      if (!s.In()) continue;
      extents_.push_back(std::max(s.box.hi[0] - s.box.lo[0], s.box.hi[2] - s.box.lo[2]));
      if (s.body != 0)
        moving.push_back(slot);
      else
        items_.push_back({s.box, slot});
    }
    if (!extents_.empty()) {
      auto mid = extents_.begin() + static_cast<std::ptrdiff_t>(extents_.size() / 2);
      std::nth_element(extents_.begin(), mid, extents_.end());
      cellSize = std::clamp(2.0f * *mid, 0.25f, 1000.0f);
    }
    staticGrid.Build(items_, cellSize);
  }

  // Calls visit(item) for each live moving slot (its current box and the slot), in slot order,
  // while its state is at hand; then enters them at those boxes into the moving grid.
  template <class Visit>
  void BuildMoving(const std::vector<SlotShape>& shapes, Visit&& visit) {
    items_.clear();
    for (std::uint32_t slot : moving) {
      const SlotShape& s = shapes[slot];
      if (!s.In()) continue;
      const GridItem item{s.box, slot};
      items_.push_back(item);
      visit(item);
    }
    movingGrid.Build(items_, cellSize);
  }

 private:
  std::vector<GridItem> items_;  // scratch of the builds
  std::vector<float> extents_;
};

}  // namespace physics_detail
