// The build list reader on the bytes of assets/build_list.json: a list it accepts starts with
// the start-up scene and has "Game" at index 1; a list it refuses gets an error naming the file.

#include "app/build_list.h"

#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetGlobals();
  fuzz::TempDir dir;
  const auto file = dir.Path() / "build_list.json";
  fuzz::WriteFile(file, fuzz::Bytes(data, size));
  std::vector<SceneSource> scenes;
  std::string error;
  if (ReadBuildList(file, scenes, error)) {
    fuzz::Check(scenes.size() >= 2 && scenes[1].name == "Game",
                "an accepted list has the scene \"Game\" at index 1");
  } else {
    fuzz::Check(error.rfind(file.string() + ": ", 0) == 0, "a refused list names the file");
  }
  return 0;
}
