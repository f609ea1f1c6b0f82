#include "bench/library/alloc_counter.h"

#include <cstdlib>
#include <new>

namespace {
std::uint64_t allocations = 0;
std::int64_t liveBytes = 0;
std::int64_t peakBytes = 0;

// Each block carries its size in a header kept at the largest fundamental alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* Allocate(std::size_t size) {
  void* raw = std::malloc(size + kHeader);
  if (!raw) throw std::bad_alloc();
  *static_cast<std::size_t*>(raw) = size;
  ++allocations;
  liveBytes += static_cast<std::int64_t>(size);
  if (liveBytes > peakBytes) peakBytes = liveBytes;
  return static_cast<char*>(raw) + kHeader;
}

void Release(void* p) noexcept {
  if (!p) return;
  void* raw = static_cast<char*>(p) - kHeader;
  liveBytes -= static_cast<std::int64_t>(*static_cast<std::size_t*>(raw));
  std::free(raw);
}
}  // namespace

namespace alloc_counter {
std::uint64_t Allocations() {
  return allocations;
}
std::int64_t LiveBytes() {
  return liveBytes;
}
std::int64_t PeakBytes() {
  return peakBytes;
}
void ResetPeak() {
  peakBytes = liveBytes;
}
}  // namespace alloc_counter

void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept {
  Release(p);
}
void operator delete[](void* p) noexcept {
  Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  Release(p);
}
