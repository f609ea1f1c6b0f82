/*
 * Pins down the bounds of both Random::Range overloads and the sequence that Random::Seed
 * restarts, which int and float draws share.
 */
#include "platform/core/random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Random, IntegerRangeIsHalfOpen) {
  Random::Seed(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = Random::Range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);
    seen.insert(v);
  }
  // 2000 draws over four values miss one with practically no chance, so the set shows that 3 and 6
  // do come up.
  EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
}

TEST(Random, EmptyIntegerRangeGivesItsStart) {
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 2), 5);
}

TEST(Random, FloatRangeIsClosed) {
  Random::Seed(2);
  for (int i = 0; i < 2000; ++i) {
    const float v = Random::Range(-1.0f, 1.0f);
    ASSERT_GE(v, -1.0f);
    ASSERT_LE(v, 1.0f);
  }
  EXPECT_EQ(Random::Range(2.0f, 2.0f), 2.0f);
}

TEST(Random, SameSeedSameSequence) {
  Random::Seed(99);
  const int a = Random::Range(0, 1000000);
  const float b = Random::Range(0.0f, 1.0f);
  Random::Seed(99);
  EXPECT_EQ(Random::Range(0, 1000000), a);
  EXPECT_EQ(Random::Range(0.0f, 1.0f), b);
}

}  // namespace
