// The near matchers and the printers of math values that failure messages rely on.

#include "tests/support/near.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/print_values.h"

namespace {

using testing::Not;

TEST(PrintValues, WriteTheShortestTextThatReadsBackExactly) {
  EXPECT_EQ(testing::PrintToString(Vec3(1, 2.5f, -3)), "(1, 2.5, -3)");
  EXPECT_EQ(testing::PrintToString(Vec2(0.1f, 0)), "(0.1, 0)");
  EXPECT_EQ(testing::PrintToString(Quat(0, 0, 0, 1)), "(0, 0, 0, 1)");
  EXPECT_EQ(testing::PrintToString(Color(1, 0.5f, 0, 1)), "rgba(1, 0.5, 0, 1)");
  // Two floats one step apart print differently.
  const float a = 1.0f, b = std::nextafter(a, 2.0f);
  EXPECT_EQ(FloatText(a), "1");
  EXPECT_EQ(FloatText(b), "1.0000001");
  // 1/3 needs eight digits: 0.3333333 reads back as a neighbouring float, 0.33333334 as the value
  // itself.
  EXPECT_EQ(std::strtof(FloatText(1.0f / 3.0f).c_str(), nullptr), 1.0f / 3.0f);
}

TEST(Vec3Near, HoldsEachComponentWithinTheTolerance) {
  EXPECT_THAT(Vec3(1, 2, 3), Vec3Near({1, 2, 3}));
  // Both differences are about 0.00009, just inside the default 0.0001; the next line's 0.0002 is
  // outside it.
  EXPECT_THAT(Vec3(1.00009f, 1.99991f, 3), Vec3Near({1, 2, 3}));
  EXPECT_THAT(Vec3(1, 2, 3.0002f), Not(Vec3Near({1, 2, 3})));
  EXPECT_THAT(Vec3(1, 2, 3.0002f), Vec3Near({1, 2, 3}, 1e-3f));
  // Even a tolerance of a million must not let a NaN through.
  EXPECT_THAT(Vec3(1, NAN, 3), Not(Vec3Near({1, 2, 3}, 1e6f)));
}

TEST(Vec3Near, AFailureShowsBothVectorsAndTheWorstAxis) {
  // EXPECT_NONFATAL_FAILURE catches the inner failure and passes if its message contains this
  // text, so a change of wording in the matcher has to be made here too.
  EXPECT_NONFATAL_FAILURE(EXPECT_THAT(Vec3(1, 2, 3.5f), Vec3Near({1, 2, 3})),
                          "Expected: is within 0.0001 of (1, 2, 3) in each component\n"
                          "  Actual: (1, 2, 3.5) (of type Vec3), off by 0.5 in z");
}

TEST(QuatNear, ComparesRotationsNotComponents) {
  const Quat q = Quat::Euler(10, 20, 30);
  EXPECT_THAT(q, QuatNear(q));
  EXPECT_THAT(Quat(-q.x, -q.y, -q.z, -q.w), QuatNear(q));
  EXPECT_THAT(Quat(2 * q.x, 2 * q.y, 2 * q.z, 2 * q.w), QuatNear(q));
  // No two rotations are more than 180 degrees apart, so with 360 allowed only the rule for length
  // zero can reject this.
  EXPECT_THAT(Quat(0, 0, 0, 0), Not(QuatNear(Quat::Identity(), 360)));
  // Quarter turns about two different axes lie 120 degrees apart: their dot product is 0.5, and
  // twice acos(0.5) is 120.
  EXPECT_THAT(Quat::Euler(0, 90, 0), Not(QuatNear(Quat::Euler(0, 0, 90), 89)));
}

TEST(QuatNear, ResolvesHundredthsOfADegree) {
  // acos of a float dot product reads both of these as 0 degrees.
  EXPECT_THAT(Quat::AngleAxis(0.005f, Vec3::Up()), QuatNear(Quat::Identity()));
  // The cosine of half this angle is about 1 - 1.5e-8, which a float rounds to 1; the angle
  // survives only in the vector part, about 1.7e-4.
  EXPECT_THAT(Quat::AngleAxis(0.02f, Vec3::Up()), Not(QuatNear(Quat::Identity())));
  EXPECT_THAT(Quat::AngleAxis(0.02f, Vec3::Up()), QuatNear(Quat::Identity(), 0.021f));
  EXPECT_THAT(Quat::AngleAxis(0.02f, Vec3::Up()), Not(QuatNear(Quat::Identity(), 0.019f)));
}

TEST(QuatNear, AFailureShowsBothRotationsAndTheAngle) {
  EXPECT_NONFATAL_FAILURE(EXPECT_THAT(Quat(0, 1, 0, 0), QuatNear(Quat(0, 0, 0, 1))),
                          "Expected: is the rotation (0, 0, 0, 1) within 0.01 degrees\n"
                          "  Actual: (0, 1, 0, 0) (of type Quat), 180 degrees away");
  // Checks that the message gives the reason instead of a made-up angle.
  EXPECT_NONFATAL_FAILURE(EXPECT_THAT(Quat(0, 0, 0, 0), QuatNear(Quat(0, 0, 0, 1))),
                          "a quaternion of length zero is no rotation");
}

}  // namespace
