#pragma once
// Counts the heap use of this benchmark binary: the global operator new and delete are replaced
// so that every allocation is counted and its bytes are tracked while it lives.

#include <cstddef>
#include <cstdint>

namespace alloc_counter {
// Allocations made since the program started.
std::uint64_t Allocations();
// Bytes requested by the allocations still alive.
std::int64_t LiveBytes();
// Highest LiveBytes() since the last ResetPeak() (or the start).
std::int64_t PeakBytes();
// Starts a new peak from the bytes alive now.
void ResetPeak();
}  // namespace alloc_counter
