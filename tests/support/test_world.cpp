#include "tests/support/test_world.h"

#include <fstream>
#include <random>
#include <sstream>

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

TestWorld::TestWorld(EngineSettings settings, ModuleSettings modules)
    : log(/*echo=*/true), tempDir_(MakeTempDir()) {
  Random::Seed(12345);
  engine_ = std::make_unique<Engine>(std::move(settings));
  if (modules.store && modules.store->is_relative()) modules.store = tempDir_ / *modules.store;
  InstallEngineModules(*engine_, std::move(modules));
}

TestWorld::~TestWorld() {
  engine_.reset();
  std::error_code ec;
  std::filesystem::remove_all(tempDir_, ec);
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::filesystem::path TestWorld::WriteFile(const std::string& relative,
                                           const std::string& text) const {
  const auto path = tempDir_ / relative;
  WriteBytes(path, text);
  return path;
}
