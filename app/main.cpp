// bricklands: the game. Runs headless until the window front end lands.

#include <iostream>
#include <string>
#include <vector>

#include "app/runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  RunOptions options;
  std::string error;
  if (!ParseRunOptions(args, options, error)) {
    std::cerr << "bricklands: " << error << "\n"
              << "usage: bricklands [--headless] [--frames N] [--seed S] [--data-dir DIR] "
                 "[--assets DIR]\n";
    return 2;
  }
  return RunGame(options);
}
