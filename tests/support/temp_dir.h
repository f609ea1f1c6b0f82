#pragma once
// A fresh folder under the system's temporary folder, unique to this process and moment (so
// runs of several presets at once never share one), removed with everything in it at the end.

#include <filesystem>
#include <string>

class ScopedTempDir {
 public:
  // Creates "<tmp>/<prefix><random digits>".
  explicit ScopedTempDir(const std::string& prefix = "bricklands-test-");
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};
