/*
 * Builds a test's engine around its temporary folder, tears it down in the order the folder needs,
 * and moves raw bytes to and from files.
 */
#include "tests/support/test_world.h"

#include <fstream>
#include <sstream>

TestWorld::TestWorld(EngineSettings settings, ModuleSettings modules) : log(/*echo=*/true) {
  Random::Seed(12345);
  engine_ = std::make_unique<Engine>(std::move(settings));
  // Must run before `modules` is moved: "settings.db" becomes TempDir()/"settings.db", while an
  // absolute path stays as given.
  if (modules.store && modules.store->is_relative()) modules.store = TempDir() / *modules.store;
  InstallEngineModules(*engine_, std::move(modules));
}

TestWorld::~TestWorld() {
  engine_.reset();  // before the folder goes: the store closes its files
}

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  // Replaces existing content; the unnamed stream closes at the semicolon, so callers can read the
  // file straight away.
  std::ofstream(file, std::ios::binary) << bytes;
}

std::filesystem::path TestWorld::WriteFile(const std::string& relative,
                                           const std::string& text) const {
  const auto path = TempDir() / relative;
  WriteBytes(path, text);
  return path;
}
