#pragma once
// A half-line in world space, shared by camera screen rays and physics ray casts.

#include "platform/core/vec3.h"

// Origin and direction; the direction is a unit vector when a camera makes the ray, and a ray
// cast normalises whatever it is given.
struct Ray {
  Vec3 origin;
  Vec3 direction;
  // The point `distance` along the ray (in units of the direction's length).
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};
