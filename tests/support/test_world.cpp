#include "tests/support/test_world.h"

#include <fstream>
#include <random>

namespace {
std::filesystem::path MakeTempDir() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto dir = base / ("bricklands-test-" + std::to_string(rd()) + std::to_string(rd()));
    if (std::filesystem::create_directory(dir)) return dir;
  }
}
}  // namespace

TestWorld::TestWorld(EngineSettings settings) : log(/*echo=*/true), tempDir_(MakeTempDir()) {
  Random::Seed(12345);
  engine_ = std::make_unique<Engine>(std::move(settings));
}

TestWorld::~TestWorld() {
  engine_.reset();
  std::error_code ec;
  std::filesystem::remove_all(tempDir_, ec);
}

std::filesystem::path TestWorld::WriteFile(const std::string& relative, const std::string& text) const {
  const auto path = tempDir_ / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  return path;
}
