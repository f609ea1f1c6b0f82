#pragma once
// Counters that come from the store are outside input: a sum or product made of them is
// computed in 64 bits and brought back to the int range here, never wrapped.

#include <algorithm>
#include <cstdint>
#include <limits>

// `value` clamped to the range of int.
constexpr int SaturatedCount(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                   std::numeric_limits<int>::max()));
}
