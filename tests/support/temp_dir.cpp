/*
 * Creates a randomly named temporary directory and deletes it with its contents on destruction.
 */
#include "tests/support/temp_dir.h"

#include <random>

ScopedTempDir::ScopedTempDir(const std::string& prefix) {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    path_ = base / (prefix + std::to_string(rd()) + std::to_string(rd()));
    // False means the name already exists, so another is drawn.
    if (std::filesystem::create_directory(path_)) return;
  }
}

ScopedTempDir::~ScopedTempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}
