// The scene and template loader on JSON texts mutated as trees (fuzz/support/json_mutator.h),
// so most inputs get past the parser into the node, component and field readers.

#include "fuzz/support/json_mutator.h"
#include "fuzz/support/scene_harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::RegisterSceneClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::LoadSceneAndTemplate(data, size);
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  return fuzz::MutateJson(data, size, maxSize, seed);
}

extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t* a, std::size_t aSize,
                                                 const std::uint8_t* b, std::size_t bSize,
                                                 std::uint8_t* out, std::size_t maxOutSize,
                                                 unsigned int seed) {
  return fuzz::CrossOverJson(a, aSize, b, bSize, out, maxOutSize, seed);
}
