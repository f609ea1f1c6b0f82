#include "platform/core/random.h"

#include <random>

namespace {
std::mt19937_64& Generator() {
  static std::mt19937_64 gen(0x5eedULL);
  return gen;
}
}  // namespace

namespace Random {

void Seed(std::uint64_t seed) {
  Generator().seed(seed);
}

int Range(int a, int b) {
  if (b <= a) return a;
  // Built by hand: the standard distributions are not the same across library vendors, and a
  // seed must give the same game on every platform.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(b) - a);
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  std::uint64_t v;
  do v = Generator()();
  while (v >= limit);
  return static_cast<int>(static_cast<std::int64_t>(a) + static_cast<std::int64_t>(v % span));
}

float Value() {
  // 24 random bits over 2^24 - 1 so that both 0 and 1 can come out.
  const std::uint64_t bits = Generator()() >> 40;
  return static_cast<float>(static_cast<double>(bits) / double((1u << 24) - 1));
}

float Range(float a, float b) {
  return a + (b - a) * Value();
}

}  // namespace Random
