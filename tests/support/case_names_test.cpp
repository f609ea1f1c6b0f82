// Words of parameterised case names: only letters, digits and underscores, one text per value.

#include "tests/support/case_names.h"

#include <gtest/gtest.h>

namespace {

TEST(NameWord, SpellsSignsAndPointsAsWords) {
  EXPECT_EQ(NameWord(-2), "Minus2");
  EXPECT_EQ(NameWord(0.0f), "0");
  EXPECT_EQ(NameWord(-45.0f), "Minus45");
  EXPECT_EQ(NameWord(0.5f), "0Point5");
  EXPECT_EQ(NameWord(1e-5f), "1eMinus05");
  EXPECT_EQ(NameWord(Vec3(0, -10, 0.5f)), "0_Minus10_0Point5");
}

}  // namespace
