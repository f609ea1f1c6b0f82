/*
 * Implements the two tolerance matchers behind Vec3Near and QuatNear. Vectors are compared
 * component by component, rotations by the single angle that DegreesBetween computes. Each matcher
 * object holds the expected value and its tolerance, and writes both the verdict's explanation and
 * the description that GoogleMock puts into a failure message.
 */
#include "tests/support/near.h"

#include <cmath>
#include <ostream>

namespace {

// The angle in degrees between two rotations, in double precision (q and -q alike); negative
// when either quaternion has length zero.
double DegreesBetween(Quat a, Quat b) {
  const double p[4] = {a.x, a.y, a.z, a.w};
  const double q[4] = {b.x, b.y, b.z, b.w};
  double lp = 0, lq = 0, dot = 0;
  for (int i = 0; i < 4; ++i) {
    lp += p[i] * p[i];
    lq += q[i] * q[i];
    dot += p[i] * q[i];
  }
  lp = std::sqrt(lp);
  lq = std::sqrt(lq);
  if (lp == 0 || lq == 0) return -1;
  // For unit quaternions |p - q| = 2 sin(angle / 4) and |p + q| = 2 cos(angle / 4); atan2 of the
  // two stays exact near zero where acos of the dot product does not.
  const double sign = dot < 0 ? -1.0 : 1.0;
  double minus = 0, plus = 0;
  for (int i = 0; i < 4; ++i) {
    // Dividing by the lengths lets quaternions of any non-zero length compare. The sign turns q to
    // p's side, so `minus` never exceeds `plus` and the angle stays within 180 degrees.
    const double u = p[i] / lp, v = sign * q[i] / lq;
    minus += (u - v) * (u - v);
    plus += (u + v) * (u + v);
  }
  // For (0, 1, 0, 0) against (0, 0, 0, 1) both sums are 2, atan2 gives 45 degrees, and four times
  // that is 180.
  return 4.0 * std::atan2(std::sqrt(minus), std::sqrt(plus)) * 180.0 / 3.14159265358979323846;
}

class Vec3NearMatcher : public testing::MatcherInterface<Vec3> {
 public:
  Vec3NearMatcher(Vec3 expected, float tolerance) : expected_(expected), tolerance_(tolerance) {}

  bool MatchAndExplain(Vec3 actual, testing::MatchResultListener* listener) const override {
    const float off[3] = {std::fabs(actual.x - expected_.x), std::fabs(actual.y - expected_.y),
                          std::fabs(actual.z - expected_.z)};
    int worst = 0;
    for (int i = 1; i < 3; ++i)
      if (!(off[i] <= off[worst])) worst = i;  // a NaN difference counts as the worst
    *listener << "off by " << FloatText(off[worst]) << " in "
              << "xyz"[worst];
    // A NaN difference compares false here, so no tolerance, however large, accepts it.
    return off[0] <= tolerance_ && off[1] <= tolerance_ && off[2] <= tolerance_;
  }
  void DescribeTo(std::ostream* os) const override {
    *os << "is within " << FloatText(tolerance_) << " of ";
    PrintTo(expected_, os);
    *os << " in each component";
  }
  void DescribeNegationTo(std::ostream* os) const override {
    *os << "is farther than " << FloatText(tolerance_) << " from ";
    PrintTo(expected_, os);
    *os << " in some component";
  }

 private:
  Vec3 expected_;
  float tolerance_;
};

class QuatNearMatcher : public testing::MatcherInterface<Quat> {
 public:
  QuatNearMatcher(Quat expected, float degrees) : expected_(expected), degrees_(degrees) {}

  bool MatchAndExplain(Quat actual, testing::MatchResultListener* listener) const override {
    const double angle = DegreesBetween(actual, expected_);
    // Has to come before the comparison below, where -1 would count as within every tolerance from
    // zero up.
    if (angle < 0) {
      *listener << "a quaternion of length zero is no rotation";
      return false;
    }
    *listener << FloatText(static_cast<float>(angle)) << " degrees away";
    // A NaN component makes the angle NaN, which gets past the check for a negative angle and
    // fails here.
    return angle <= degrees_;
  }
  void DescribeTo(std::ostream* os) const override {
    *os << "is the rotation ";
    PrintTo(expected_, os);
    *os << " within " << FloatText(degrees_) << " degrees";
  }
  void DescribeNegationTo(std::ostream* os) const override {
    *os << "is farther than " << FloatText(degrees_) << " degrees from the rotation ";
    PrintTo(expected_, os);
  }

 private:
  Quat expected_;
  float degrees_;
};

}  // namespace

testing::Matcher<Vec3> Vec3Near(Vec3 expected, float tolerance) {
  // The matcher returned by MakeMatcher takes ownership of the new object, so nothing here deletes
  // it.
  return testing::MakeMatcher(new Vec3NearMatcher(expected, tolerance));
}

testing::Matcher<Quat> QuatNear(Quat expected, float degrees) {
  return testing::MakeMatcher(new QuatNearMatcher(expected, degrees));
}
