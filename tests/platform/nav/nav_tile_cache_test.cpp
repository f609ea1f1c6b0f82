/*
 * Checks how the navigation tile cache matches, replaces and evicts its entries, using small
 * made-up inputs in place of real geometry.
 */
#include <gtest/gtest.h>

#include "platform/nav/nav_tile_cache_internal.h"

namespace {

// The hash is passed in rather than computed, so two inputs with different values can be made to
// collide.
NavTileInput Input(int tx, float v, std::uint64_t hash) {
  NavTileInput in;
  in.tx = tx;
  in.values = {v, v + 1.0f};
  in.hash = hash;
  return in;
}

std::vector<unsigned char> Bytes(std::size_t n, unsigned char v) {
  return std::vector<unsigned char>(n, v);
}

TEST(NavTileCache, MatchesTheWholeInputNotOnlyItsHash) {
  NavTileCache cache(1 << 20);
  cache.Store(Input(0, 1.0f, 42), Bytes(10, 1));
  cache.Store(Input(0, 2.0f, 42), Bytes(10, 2));  // same hash, other shapes
  ASSERT_NE(cache.Find(Input(0, 1.0f, 42)), nullptr);
  EXPECT_EQ(cache.Find(Input(0, 1.0f, 42))->front(), 1);
  EXPECT_EQ(cache.Find(Input(0, 2.0f, 42))->front(), 2);
  EXPECT_EQ(cache.Find(Input(1, 1.0f, 42)), nullptr);  // another tile
  EXPECT_EQ(cache.Find(Input(0, 3.0f, 42)), nullptr);
  // Storing the same input again replaces its data.
  cache.Store(Input(0, 1.0f, 42), Bytes(10, 7));
  EXPECT_EQ(cache.Size(), 2u);
  EXPECT_EQ(cache.Find(Input(0, 1.0f, 42))->front(), 7);
}

TEST(NavTileCache, DropsTheLeastRecentlyUsedOverItsBudget) {
  NavTileCache probe(1 << 20);
  probe.Store(Input(0, 0.0f, 0), Bytes(1000, 0));
  // The cost of an entry is measured from the cache's own accounting, so the budget below holds
  // exactly three whatever is counted besides the data.
  const std::size_t entry = probe.Bytes();
  NavTileCache cache(entry * 3);
  for (int i = 0; i < 3; ++i)
    cache.Store(Input(i, 0.0f, static_cast<std::uint64_t>(i)), Bytes(1000, 0));
  ASSERT_NE(cache.Find(Input(0, 0.0f, 0)), nullptr);  // 0 is now the most recent
  // From oldest to newest use the order is now 1, 2, 0, so the fourth entry pushes out 1.
  cache.Store(Input(3, 0.0f, 3), Bytes(1000, 0));
  EXPECT_EQ(cache.Size(), 3u);
  EXPECT_LE(cache.Bytes(), entry * 3);
  EXPECT_NE(cache.Find(Input(0, 0.0f, 0)), nullptr);
  EXPECT_EQ(cache.Find(Input(1, 0.0f, 1)), nullptr);
  EXPECT_NE(cache.Find(Input(2, 0.0f, 2)), nullptr);
  EXPECT_NE(cache.Find(Input(3, 0.0f, 3)), nullptr);

  // With a budget of zero a stored entry is not kept, and the byte count stays at zero.
  NavTileCache none(0);
  none.Store(Input(0, 0.0f, 0), Bytes(10, 0));
  EXPECT_EQ(none.Find(Input(0, 0.0f, 0)), nullptr);
  EXPECT_EQ(none.Bytes(), 0u);
}

}  // namespace
