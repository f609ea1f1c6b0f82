/*
 * Replaces the global allocation operators with versions that store each block's requested size in
 * front of it, so that a delete can subtract exactly what its new added. Plain and over-aligned
 * blocks have different layouts, so each must be released by the function that pairs with the one
 * that made it. Both kinds update the same three counters, which the alloc_counter functions read.
 */
#include "bench/library/alloc_counter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {
// Counts successful allocations; releases do not lower it.
std::uint64_t allocations = 0;
std::int64_t liveBytes = 0;
std::int64_t peakBytes = 0;

// Each block carries its size in a header kept at the largest fundamental alignment.
constexpr std::size_t kHeader = alignof(std::max_align_t);

// The caller's pointer lies kHeader bytes past malloc's, which keeps the alignment. A size of 0
// still yields a block, as the header is always allocated.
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
  // Deleting null is legal and has no header to read.
  if (!p) return;
  void* raw = static_cast<char*>(p) - kHeader;
  liveBytes -= static_cast<std::int64_t>(*static_cast<std::size_t*>(raw));
  std::free(raw);
}

// Over-aligned blocks (scripts start on a cache line): the header takes a whole alignment unit,
// its last word holding the size.
void* AllocateAligned(std::size_t size, std::align_val_t al) {
  const auto align = std::max(static_cast<std::size_t>(al), kHeader);
  // One alignment unit for the header plus the size, rounded up to a multiple of `align` as
  // aligned_alloc expects. For size 100 and alignment 64, 227 / 64 * 64 gives 192: the data starts
  // at 64 and has 128 bytes.
  const std::size_t total = (size + align + align - 1) / align * align;
  void* raw = std::aligned_alloc(align, total);
  if (!raw) throw std::bad_alloc();
  char* p = static_cast<char*>(raw) + align;
  *reinterpret_cast<std::size_t*>(p - sizeof(std::size_t)) = size;
  ++allocations;
  liveBytes += static_cast<std::int64_t>(size);
  if (liveBytes > peakBytes) peakBytes = liveBytes;
  return p;
}

void ReleaseAligned(void* p, std::align_val_t al) noexcept {
  if (!p) return;
  // Must match the computation in AllocateAligned, or `q - align` would not be the start of the
  // block.
  const auto align = std::max(static_cast<std::size_t>(al), kHeader);
  char* q = static_cast<char*>(p);
  liveBytes -= static_cast<std::int64_t>(*reinterpret_cast<std::size_t*>(q - sizeof(std::size_t)));
  std::free(q - align);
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
// An exception leaving a noexcept function would end the program, so a failure becomes the null
// this form promises.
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
// The size argument is ignored here and in the other sized forms, because the header already holds
// it.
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
void* operator new(std::size_t size, std::align_val_t al) {
  return AllocateAligned(size, al);
}
void* operator new[](std::size_t size, std::align_val_t al) {
  return AllocateAligned(size, al);
}
void operator delete(void* p, std::align_val_t al) noexcept {
  ReleaseAligned(p, al);
}
void operator delete[](void* p, std::align_val_t al) noexcept {
  ReleaseAligned(p, al);
}
void operator delete(void* p, std::size_t, std::align_val_t al) noexcept {
  ReleaseAligned(p, al);
}
void operator delete[](void* p, std::size_t, std::align_val_t al) noexcept {
  ReleaseAligned(p, al);
}
