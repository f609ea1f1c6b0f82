/*
 * Turns the steady clock into a 32-bit millisecond count, which wraps after about 49.7 days.
 */
#include "library/shuffle_list_extensions.h"

#include <chrono>

std::uint32_t ShuffleListExtensions::TickCount() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<std::uint32_t>(ms.count());
}
