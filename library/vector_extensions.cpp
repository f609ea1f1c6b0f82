/*
 * Draws each axis independently; the symmetric overload forwards to the ranged one, so X = 2 gives
 * x between -2 and 2.
 */
#include "library/vector_extensions.h"

#include "platform/core/random.h"

Vec3 VectorExtensions::RandomVector3(Vec3 vec, float X, float Y, float Z) {
  return RandomVector3(vec, -X, X, -Y, Y, -Z, Z);
}

Vec3 VectorExtensions::RandomVector3(Vec3 vec, float minX, float maxX, float minY, float maxY,
                                     float minZ, float maxZ) {
  (void)vec;
  const float x = Random::Range(minX, maxX);
  const float y = Random::Range(minY, maxY);
  const float z = Random::Range(minZ, maxZ);
  return {x, y, z};
}
