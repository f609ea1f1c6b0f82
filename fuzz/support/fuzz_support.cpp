/*
 * Keeps fuzz inputs independent of one another: log and random state are reset, each temporary
 * folder gets its own name, and a failed check ends the process instead of throwing.
 */
#include "fuzz/support/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"
#include "platform/core/random.h"

namespace fuzz {

TempDir::TempDir() {
  static unsigned long counter = 0;
  const auto base = std::filesystem::temp_directory_path();
  // create_directory returns false for a folder that already exists, so the loop moves on to the
  // next number; the process id keeps parallel fuzzers apart.
  for (;;) {
    path_ =
        base / ("bricklands-fuzz-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    if (std::filesystem::create_directory(path_)) return;
  }
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor, which
  // would terminate the process.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void ResetGlobals() {
  Log::SetSink([](const LogEntry&) {});
  Random::Seed(1);
}

void Check(bool holds, const char* promise) {
  if (holds) return;
  std::fprintf(stderr, "broken promise: %s\n", promise);
  std::abort();
}

std::string Bytes(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  Check(static_cast<bool>(out), "the fuzz input is written to the temporary folder");
}

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace fuzz
