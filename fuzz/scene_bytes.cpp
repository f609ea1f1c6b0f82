// The scene and template loader on raw bytes (see fuzz/support/scene_harness.h).

#include "fuzz/support/scene_harness.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::RegisterSceneClasses();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::LoadSceneAndTemplate(data, size);
  return 0;
}
