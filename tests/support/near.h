#pragma once
// Matchers of vectors and rotations within a tolerance, for EXPECT_THAT:
//   EXPECT_THAT(node.Position(), Vec3Near({1, 2, 3}));
//   EXPECT_THAT(node.Rotation(), QuatNear(Quat::Euler(0, 90, 0), 0.5f));
// A failure prints both values and how far apart they are.

#include <gmock/gmock.h>

#include "platform/core/quat.h"
#include "platform/core/vec3.h"
#include "tests/support/print_values.h"

// Default tolerances: float noise of a few operations on values of order 1..100.
inline constexpr float kNearComponent = 1e-4f;  // per component
inline constexpr float kNearDegrees = 0.01f;    // angle between two rotations

// A vector whose every component is within `tolerance` of `expected`'s.
testing::Matcher<Vec3> Vec3Near(Vec3 expected, float tolerance = kNearComponent);

// A rotation within `degrees` of `expected`, compared as rotations: q and -q are the same one,
// and neither needs to be of unit length. A quaternion of length zero matches nothing.
testing::Matcher<Quat> QuatNear(Quat expected, float degrees = kNearDegrees);
