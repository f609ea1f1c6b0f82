#pragma once
// What every fuzz target shares: a fresh temporary folder per input, a quiet log, file helpers
// and the check that turns a broken promise into a crash libFuzzer reports.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// Separates the bytes of settings.db from those of its -wal journal in the store target's input.
inline constexpr std::string_view kWalMarker = "--settings.db-wal--";

// A new empty folder under the system's temporary folder, removed with everything in it when
// the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Puts the process-wide state back as every input expects it: a log sink that drops messages,
// the random generator at a fixed seed.
void ResetGlobals();

// Aborts with `promise` on standard error when `holds` is false.
void Check(bool holds, const char* promise);

// The fuzzer's bytes as a string.
std::string Bytes(const std::uint8_t* data, std::size_t size);
// Writes `bytes` to `file`, creating its folder.
void WriteFile(const std::filesystem::path& file, const std::string& bytes);
// The bytes of `file`, empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

}  // namespace fuzz
