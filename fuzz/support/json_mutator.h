#pragma once
// A libFuzzer mutator for JSON texts that edits the parsed tree: values of other kinds and
// boundary numbers, removed, copied and wrapped subtrees, keys taken from the text itself. Texts
// that are not JSON (or nest too deep to walk) get libFuzzer's byte mutations.

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Mutates the text in data[0, size) in place; returns the new size (at most maxSize).
std::size_t MutateJson(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                       unsigned int seed);

// Writes `a` with one of its values replaced by a subtree of `b` into `out`; returns its size,
// 0 when either is not JSON or the result does not fit.
std::size_t CrossOverJson(const std::uint8_t* a, std::size_t aSize, const std::uint8_t* b,
                          std::size_t bSize, std::uint8_t* out, std::size_t maxOutSize,
                          unsigned int seed);

}  // namespace fuzz
