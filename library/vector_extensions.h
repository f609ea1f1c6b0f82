#pragma once
// Random vectors in per-axis ranges, drawn from the global generator in the order x, y, z. The
// vector they are called on is ignored.

#include "platform/core/vec3.h"

class VectorExtensions {
 public:
  VectorExtensions() = delete;

  // (r(-X, X), r(-Y, Y), r(-Z, Z)), both bounds included.
  static Vec3 RandomVector3(Vec3 vec, float X, float Y, float Z);
  // (r(minX, maxX), r(minY, maxY), r(minZ, maxZ)), both bounds included.
  static Vec3 RandomVector3(Vec3 vec, float minX, float maxX, float minY, float maxY, float minZ,
                            float maxZ);
};
