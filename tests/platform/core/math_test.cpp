#include <gtest/gtest.h>

#include "platform/core/color.h"
#include "platform/core/quat.h"
#include "platform/core/vec2.h"

namespace {

void ExpectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

void ExpectSameRotation(Quat a, Quat b) {
  EXPECT_NEAR(Quat::Angle(a, b), 0.0f, 0.05f);
}

TEST(Lerp, ClampsTToZeroOne) {
  const Vec3 a{0, 0, 0}, b{10, 20, -30};
  ExpectVec(Vec3::Lerp(a, b, -1), a);
  ExpectVec(Vec3::Lerp(a, b, 0.25f), {2.5f, 5, -7.5f});
  ExpectVec(Vec3::Lerp(a, b, 2), b);
  EXPECT_EQ(Vec2::Lerp({0, 0}, {2, 4}, 0.5f), Vec2(1, 2));
  EXPECT_EQ(Color::Lerp(Color(0, 0, 0, 0), Color(1, 1, 1, 1), 1.5f), Color(1, 1, 1, 1));
}

TEST(Quat, EulerAppliesZThenXThenY) {
  const Vec3 e{30, 45, 60};
  const Quat composed = Quat::AngleAxis(e.y, Vec3::Up()) * Quat::AngleAxis(e.x, Vec3::Right()) *
                        Quat::AngleAxis(e.z, Vec3::Forward());
  ExpectSameRotation(Quat::Euler(e), composed);
}

TEST(Quat, ProductAppliesRightOperandFirst) {
  const Quat a = Quat::Euler(0, 90, 0), b = Quat::Euler(90, 0, 0);
  const Vec3 v{0, 0, 1};
  ExpectVec((a * b) * v, a * (b * v));
}

TEST(Quat, TurnsAboutYFromForwardToRight) {
  ExpectVec(Quat::Euler(0, 90, 0) * Vec3::Forward(), Vec3::Right());
  ExpectVec(Quat::Euler(0, 0, 90) * Vec3::Right(), Vec3::Up());
}

struct EulerCase {
  Vec3 in;
  Vec3 out;
};

class EulerRoundTrip : public testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, ReadsBackWrappedAngles) {
  const auto& c = GetParam();
  const Vec3 back = Quat::Euler(c.in).EulerAngles();
  ExpectVec(back, c.out, 0.02f);
  ExpectSameRotation(Quat::Euler(back), Quat::Euler(c.in));
}

INSTANTIATE_TEST_SUITE_P(
    Angles, EulerRoundTrip,
    testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{10, 20, 30}, {10, 20, 30}},
                    EulerCase{{-10, 0, 0}, {350, 0, 0}}, EulerCase{{0, 270, 0}, {0, 270, 0}},
                    EulerCase{{0, 0, -45}, {0, 0, 315}}, EulerCase{{0, 360, 0}, {0, 0, 0}}));

TEST(Quat, GimbalLockStillRebuildsTheRotation) {
  const Quat q = Quat::Euler(90, 30, 40);
  ExpectSameRotation(Quat::Euler(q.EulerAngles()), q);
}

TEST(Quat, LerpTakesTheShorterArc) {
  const Quat a = Quat::Euler(0, 10, 0), b = Quat::Euler(0, 350, 0);
  // Halfway along the shorter arc is 0 degrees, not 180.
  ExpectSameRotation(Quat::Lerp(a, b, 0.5f), Quat::Identity());
  // The same rotation written with a negated quaternion goes the same way.
  const Quat nb{-b.x, -b.y, -b.z, -b.w};
  ExpectSameRotation(Quat::Lerp(a, nb, 0.5f), Quat::Identity());
  ExpectSameRotation(Quat::Lerp(a, b, 7), b);
  ExpectSameRotation(Quat::Lerp(a, b, -7), a);
}

TEST(Quat, InverseUndoesTheRotation) {
  const Quat q = Quat::Euler(12, 34, 56);
  ExpectSameRotation(q * q.Inverse(), Quat::Identity());
  ExpectVec(q.Inverse() * (q * Vec3{1, 2, 3}), {1, 2, 3});
}

TEST(Quat, LookRotationPointsForwardAlongTheDirection) {
  const Vec3 dir = Vec3{1, 0, 1}.Normalized();
  const Quat q = Quat::LookRotation(dir);
  ExpectVec(q * Vec3::Forward(), dir);
  ExpectVec(q * Vec3::Up(), Vec3::Up());
  // Straight up: still a valid rotation with forward along the direction.
  ExpectVec(Quat::LookRotation(Vec3::Up()) * Vec3::Forward(), Vec3::Up());
}

TEST(Vec3, RightIsUpCrossForward) {
  ExpectVec(Vec3::Cross(Vec3::Up(), Vec3::Forward()), Vec3::Right());
}

}  // namespace
