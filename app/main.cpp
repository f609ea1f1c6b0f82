// bricklands: the game, in a window (headless with --headless or without a display).
//   bricklands save-inspect FILE   prints the text a save file holds.
//   bricklands --help              prints the usage.

#include <iostream>
#include <string>
#include <vector>

#include "app/runner.h"
#include "app/save_inspect.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "save-inspect") {
    return SaveInspect(std::vector<std::string>(args.begin() + 1, args.end()), std::cout,
                       std::cerr);
  }
  RunOptions options;
  std::string error;
  if (!ParseRunOptions(args, options, error)) {
    std::cerr << "bricklands: " << error << "\n" << RunUsage();
    return 2;
  }
  if (options.help) {
    std::cout << RunUsage();
    return 0;
  }
  return RunGame(options);
}
