/*
 * Pins down the conventions of the vector, colour and rotation types: clamped interpolation, the
 * order in which Euler angles and products apply, the direction of positive turns, and the results
 * for degenerate input. Tests that care about the rotation alone use QuatNear, for which q and -q
 * are the same; those of normalising compare components, where the sign counts. Zero, NaN and
 * infinite quaternions must give identity, and a direction too short to use must leave the given
 * rotation unchanged.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/core/color.h"
#include "platform/core/quat.h"
#include "platform/core/vec2.h"
#include "tests/support/case_names.h"
#include "tests/support/near.h"

namespace {

TEST(Lerp, ClampsTToZeroOne) {
  const Vec3 a{0, 0, 0}, b{10, 20, -30};
  EXPECT_THAT(Vec3::Lerp(a, b, -1), Vec3Near(a));
  EXPECT_THAT(Vec3::Lerp(a, b, 0.25f), Vec3Near({2.5f, 5, -7.5f}));
  EXPECT_THAT(Vec3::Lerp(a, b, 2), Vec3Near(b));
  EXPECT_EQ(Vec2::Lerp({0, 0}, {2, 4}, 0.5f), Vec2(1, 2));
  EXPECT_EQ(Color::Lerp(Color(0, 0, 0, 0), Color(1, 1, 1, 1), 1.5f), Color(1, 1, 1, 1));
}

TEST(Quat, EulerAppliesZThenXThenY) {
  const Vec3 e{30, 45, 60};
  const Quat composed = Quat::AngleAxis(e.y, Vec3::Up()) * Quat::AngleAxis(e.x, Vec3::Right()) *
                        Quat::AngleAxis(e.z, Vec3::Forward());
  EXPECT_THAT(Quat::Euler(e), QuatNear(composed));
}

TEST(Quat, ProductAppliesRightOperandFirst) {
  const Quat a = Quat::Euler(0, 90, 0), b = Quat::Euler(90, 0, 0);
  const Vec3 v{0, 0, 1};
  EXPECT_THAT((a * b) * v, Vec3Near(a * (b * v)));
}

TEST(Quat, TurnsAboutYFromForwardToRight) {
  EXPECT_THAT(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3Near(Vec3::Right()));
  EXPECT_THAT(Quat::Euler(0, 0, 90) * Vec3::Right(), Vec3Near(Vec3::Up()));
}

struct EulerCase {
  Vec3 in;
  Vec3 out;
};

class EulerRoundTrip : public testing::TestWithParam<EulerCase> {};

// Angles come back from 0 up to 360, so -10 reads as 350 and 360 as 0. Rebuilding from the angles
// read checks the rotation itself as well.
TEST_P(EulerRoundTrip, ReadsBackWrappedAngles) {
  const auto& c = GetParam();
  const Vec3 back = Quat::Euler(c.in).EulerAngles();
  EXPECT_THAT(back, Vec3Near(c.out, 0.02f));
  EXPECT_THAT(Quat::Euler(back), QuatNear(Quat::Euler(c.in)));
}

INSTANTIATE_TEST_SUITE_P(
    Angles, EulerRoundTrip,
    testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{10, 20, 30}, {10, 20, 30}},
                    EulerCase{{-10, 0, 0}, {350, 0, 0}}, EulerCase{{0, 270, 0}, {0, 270, 0}},
                    EulerCase{{0, 0, -45}, {0, 0, 315}}, EulerCase{{0, 360, 0}, {0, 0, 0}}),
    [](const auto& info) { return NameWord(info.param.in); });

// At a pitch of 90 degrees yaw and roll turn about the same axis, so 30 and 40 cannot be told
// apart again. Hence the rebuilt rotation is compared and not the angles.
TEST(Quat, GimbalLockStillRebuildsTheRotation) {
  const Quat q = Quat::Euler(90, 30, 40);
  EXPECT_THAT(Quat::Euler(q.EulerAngles()), QuatNear(q));
}

TEST(Quat, LerpTakesTheShorterArc) {
  const Quat a = Quat::Euler(0, 10, 0), b = Quat::Euler(0, 350, 0);
  // Halfway along the shorter arc is 0 degrees, not 180.
  EXPECT_THAT(Quat::Lerp(a, b, 0.5f), QuatNear(Quat::Identity()));
  // The same rotation written with a negated quaternion goes the same way.
  const Quat nb{-b.x, -b.y, -b.z, -b.w};
  EXPECT_THAT(Quat::Lerp(a, nb, 0.5f), QuatNear(Quat::Identity()));
  EXPECT_THAT(Quat::Lerp(a, b, 7), QuatNear(b));
  EXPECT_THAT(Quat::Lerp(a, b, -7), QuatNear(a));
}

TEST(Quat, InverseUndoesTheRotation) {
  const Quat q = Quat::Euler(12, 34, 56);
  EXPECT_THAT(q * q.Inverse(), QuatNear(Quat::Identity()));
  EXPECT_THAT(q.Inverse() * (q * Vec3{1, 2, 3}), Vec3Near({1, 2, 3}));
}

constexpr float kFloatMax = std::numeric_limits<float>::max();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct NormaliseCase {
  const char* name;
  Quat in;
  Quat out;  // component by component (q and -q are told apart)
};

// GoogleTest finds this function by its name and prints the case name in place of the raw bytes of
// the struct.
void PrintTo(const NormaliseCase& c, std::ostream* os) {
  *os << c.name;
}

class QuatNormalised : public testing::TestWithParam<NormaliseCase> {};

// A plain sum of squares in floats fails for the extreme rows: 1e20 squared exceeds the largest
// float, about 3.4e38, and 1e-30 squared underflows to zero. Normalized has to keep the direction
// in both ranges.
TEST_P(QuatNormalised, IsUnitLengthInTheSameDirectionOrIdentity) {
  const Quat q = GetParam().in.Normalized(), want = GetParam().out;
  EXPECT_NEAR(q.x, want.x, 1e-6f);
  EXPECT_NEAR(q.y, want.y, 1e-6f);
  EXPECT_NEAR(q.z, want.z, 1e-6f);
  EXPECT_NEAR(q.w, want.w, 1e-6f);
  EXPECT_NEAR(Quat::Dot(q, q), 1.0f, 1e-6f);
}

constexpr float kHalfRoot2 = 0.70710678f;

// {0, 3, 0, 4} has length 5 and gives 0.6 and 0.8; four equal sizes give 0.5 each. The unit row
// with w = -1 must keep its sign. A NaN or infinite component yields identity even if the other
// components are usable.
INSTANTIATE_TEST_SUITE_P(
    Extremes, QuatNormalised,
    testing::Values(
        NormaliseCase{"Unit", {0, 0, 0, -1}, {0, 0, 0, -1}},
        NormaliseCase{"Long", {0, 3, 0, 4}, {0, 0.6f, 0, 0.8f}},
        NormaliseCase{"OneComponentOf1e20", {1e20f, 0, 0, 1}, {1, 0, 0, 0}},
        NormaliseCase{
            "TwoComponentsOf1e20", {1e20f, -1e20f, 0, 0}, {kHalfRoot2, -kHalfRoot2, 0, 0}},
        NormaliseCase{"LargestFloats",
                      {kFloatMax, kFloatMax, -kFloatMax, kFloatMax},
                      {0.5f, 0.5f, -0.5f, 0.5f}},
        NormaliseCase{"ComponentsOf1e30", {1e-30f, 0, 0, 1e-30f}, {kHalfRoot2, 0, 0, kHalfRoot2}},
        NormaliseCase{
            "SmallestFloat", {0, 0, std::numeric_limits<float>::denorm_min(), 0}, {0, 0, 1, 0}},
        NormaliseCase{"Zero", {0, 0, 0, 0}, Quat::Identity()},
        NormaliseCase{"NaN", {kNaN, 0, 0, 1}, Quat::Identity()},
        NormaliseCase{"Infinity", {0, kInfinity, 0, 1}, Quat::Identity()},
        NormaliseCase{
            "MinusInfinityBesideLargeOnes", {1e20f, 1e20f, -kInfinity, 1e20f}, Quat::Identity()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Quat, InverseOfExtremeQuaternionsUndoesThemOrIsIdentity) {
  // These have an inverse that a float can hold. The product is checked by component: w near 1 and
  // the squared length of the vector part near 0.
  for (const Quat q : {Quat{1e20f, 0, 0, 1}, Quat{kFloatMax, kFloatMax, kFloatMax, kFloatMax},
                       Quat{1e-30f, 0, 0, 1e-30f}}) {
    const Quat undone = q * q.Inverse();
    EXPECT_NEAR(undone.w, 1.0f, 1e-5f) << testing::PrintToString(q);
    EXPECT_NEAR(undone.x * undone.x + undone.y * undone.y + undone.z * undone.z, 0.0f, 1e-5f)
        << testing::PrintToString(q);
  }
  // None of these has a usable inverse: for the smallest float it would be about 7e44, beyond the
  // float range.
  for (const Quat q : {Quat{0, 0, 0, 0}, Quat{kNaN, 0, 0, 1}, Quat{0, 0, kInfinity, 1},
                       Quat{std::numeric_limits<float>::denorm_min(), 0, 0, 0}})
    EXPECT_EQ(q.Inverse(), Quat::Identity()) << testing::PrintToString(q);
}

TEST(Quat, LookRotationPointsForwardAlongTheDirection) {
  const Vec3 dir = Vec3{1, 0, 1}.Normalized();
  const Quat q = Quat::LookRotation(dir);
  EXPECT_THAT(q * Vec3::Forward(), Vec3Near(dir));
  EXPECT_THAT(q * Vec3::Up(), Vec3Near(Vec3::Up()));
  // Straight up: still a valid rotation with forward along the direction.
  EXPECT_THAT(Quat::LookRotation(Vec3::Up()) * Vec3::Forward(), Vec3Near(Vec3::Up()));
}

TEST(Quat, LookRotationAlongNoDirectionKeepsTheCurrentRotation) {
  const Quat current = Quat::Euler(0, 270, 0);  // facing -X
  struct Case {
    const char* name;
    Vec3 forward;
    Vec3 faces;  // forward axis of the result
  };
  // Facing -X makes the fallback easy to tell from a turn, since no row that turns points that
  // way. The lengths lie on both sides of 1e-6, and NaN counts as no direction.
  const Case cases[] = {
      {"zero", {0, 0, 0}, {-1, 0, 0}},
      {"a tenth of 1e-6", {1e-7f, 0, 0}, {-1, 0, 0}},
      {"just under 1e-6", {0, 0, 9e-7f}, {-1, 0, 0}},
      {"NaN", {kNaN, 0, 0}, {-1, 0, 0}},
      {"twice 1e-6 turns", {0, 0, 2e-6f}, {0, 0, 1}},
      {"a unit vector turns", {1, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(Quat::LookRotation(c.forward, Vec3::Up(), current) * Vec3::Forward(),
                Vec3Near(c.faces));
  }
}

// Up (0, 1, 0) crossed with forward (0, 0, 1) is (1, 0, 0); swapping the operands would give left.
TEST(Vec3, RightIsUpCrossForward) {
  EXPECT_THAT(Vec3::Cross(Vec3::Up(), Vec3::Forward()), Vec3Near(Vec3::Right()));
}

}  // namespace
