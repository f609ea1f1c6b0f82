#pragma once
// A hint that brings the cache line at an address close ahead of its use. Only ever given the
// address of an array element or of an object a checked handle named just now: it guesses no
// layout, and nothing is read through it.

namespace physics_detail {

inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

}  // namespace physics_detail
