#pragma once
// The one global random generator of the game, seedable for tests and bots.

#include <cstdint>

namespace Random {
// Restarts the generator from `seed`.
void Seed(std::uint64_t seed);
// Integer in [a, b); a when b <= a.
int Range(int a, int b);
// Float in [a, b], both ends included.
float Range(float a, float b);
// Float in [0, 1].
float Value();
}  // namespace Random
