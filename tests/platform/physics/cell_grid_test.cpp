// The physics world's grid broadphase against a brute-force pass: every overlapping box is
// visited exactly once, for queries and for pairs, whatever the layout of the cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/cell_grid_internal.h"

using physics_detail::Aabb;
using physics_detail::CellGrid;
using physics_detail::GridItem;

namespace {

struct Layout {
  const char* name;
  float spread;   // boxes lie in [-spread, spread] on x and z
  float maxSize;  // largest box width
  float cellSize;
  int count;
};

// Makes repeatable random boxes: the same seed gives the same sequence, so a failing query or pair
// can be reproduced.
class Boxes {
 public:
  explicit Boxes(std::uint32_t seed) : state_(seed) {}
  float Uniform(float lo, float hi) {
    // Unsigned arithmetic wraps, which keeps the state in 32 bits. The upper 24 bits are then used
    // because a float holds them exactly, giving a fraction from 0 to just under 1.
    state_ = state_ * 1664525u + 1013904223u;
    return lo + (hi - lo) * static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
  }
  Aabb Box(float spread, float maxSize) {
    Aabb b;
    for (int a = 0; a < 3; ++a) {
      // The centre is drawn before the half size, and changing that order would change all later
      // boxes. A box can reach half of maxSize beyond the spread, since the spread bounds its
      // centre.
      const float c = Uniform(-spread, spread), h = 0.5f * Uniform(0.0f, maxSize);
      b.lo[a] = c - h;
      b.hi[a] = c + h;
    }
    return b;
  }

 private:
  std::uint32_t state_;
};

class CellGridTest : public testing::TestWithParam<Layout> {};

TEST_P(CellGridTest, QueriesAndPairsVisitEachOverlapOnce) {
  const Layout& layout = GetParam();
  Boxes gen(7);
  std::vector<GridItem> items;
  for (int i = 0; i < layout.count; ++i)
    items.push_back({gen.Box(layout.spread, layout.maxSize), static_cast<std::uint32_t>(i)});
  // One box far larger than the cells, and one exactly on cell borders.
  items.push_back({Aabb{{-layout.spread, -1, -layout.spread}, {layout.spread, 1, layout.spread}},
                   static_cast<std::uint32_t>(items.size())});
  // The edges of this box fall on multiples of the cell size, where a rounding or border mistake
  // would lose it or visit it twice.
  const float c = layout.cellSize;
  items.push_back({Aabb{{-c, 0, 0}, {c, c, 2 * c}}, static_cast<std::uint32_t>(items.size())});
  CellGrid grid;
  grid.Build(items, layout.cellSize);

  for (int q = 0; q < 200; ++q) {
    // The first query must return all the items. Its bounds divided by the largest cell size, 100,
    // still give 1e28, more than a 64-bit cell index can hold, so huge bounds are covered too.
    const Aabb query = q == 0 ? Aabb{{-1e30f, -1e30f, -1e30f}, {1e30f, 1e30f, 1e30f}}
                              : gen.Box(layout.spread * 1.2f, layout.maxSize * 2.0f);
    std::vector<std::uint32_t> want, got;
    for (const GridItem& it : items)
      if (it.box.Overlaps(query)) want.push_back(it.slot);
    grid.Query(query, [&](std::uint32_t slot) { got.push_back(slot); });
    // The visiting order is free, so the result is sorted. Duplicates are kept on purpose: a slot
    // visited twice makes the lists differ.
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got, want) << "query " << q;
  }

  std::map<std::pair<std::uint32_t, std::uint32_t>, int> pairs;
  grid.ForEachOverlap([&](std::uint32_t a, std::uint32_t b) {
    // The grid may name a pair either way round. Putting the smaller slot first counts both forms
    // under one key.
    ++pairs[{std::min(a, b), std::max(a, b)}];
  });
  std::size_t expected = 0;
  for (std::size_t i = 0; i < items.size(); ++i)
    for (std::size_t j = i + 1; j < items.size(); ++j)
      if (items[i].box.Overlaps(items[j].box)) {
        ++expected;
        // Slots equal indices and i is below j, so this key has the same order as the ones counted
        // above.
        const auto it = pairs.find({items[i].slot, items[j].slot});
        ASSERT_NE(it, pairs.end()) << i << " and " << j << " overlap";
        EXPECT_EQ(it->second, 1) << i << " and " << j;
      }
  // The loop above finds missing and repeated pairs; this comparison finds reported pairs that do
  // not overlap.
  EXPECT_EQ(pairs.size(), expected);

  std::vector<std::uint32_t> each;
  grid.ForEachItem([&](const Aabb&, std::uint32_t slot) { each.push_back(slot); });
  std::sort(each.begin(), each.end());
  ASSERT_EQ(each.size(), items.size());
  for (std::size_t i = 0; i < each.size(); ++i) EXPECT_EQ(each[i], i);
}

INSTANTIATE_TEST_SUITE_P(Physics, CellGridTest,
                         testing::Values(Layout{"DenseSmallBoxes", 20.0f, 2.0f, 1.5f, 300},
                                         Layout{"SparseFarApart", 5000.0f, 3.0f, 2.0f, 300},
                                         Layout{"BoxesSpanningManyCells", 10.0f, 12.0f, 0.5f, 120},
                                         Layout{"OneCellForAll", 3.0f, 1.0f, 100.0f, 80}),
                         [](const testing::TestParamInfo<Layout>& info) {
                           // Test names may hold only letters, digits and underscores, which the
                           // layout names must respect.
                           return std::string(info.param.name);
                         });

// Covers both a grid that was not built yet and one built from no items.
TEST(CellGrid, AnEmptyGridVisitsNothing) {
  CellGrid grid;
  int visits = 0;
  grid.Query(Aabb{{-1, -1, -1}, {1, 1, 1}}, [&](std::uint32_t) { ++visits; });
  grid.Build({}, 1.0f);
  grid.Query(Aabb{{-1, -1, -1}, {1, 1, 1}}, [&](std::uint32_t) { ++visits; });
  grid.ForEachOverlap([&](std::uint32_t, std::uint32_t) { ++visits; });
  EXPECT_EQ(visits, 0);
  EXPECT_TRUE(grid.Empty());
}

}  // namespace
