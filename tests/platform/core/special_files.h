#pragma once
// Paths that are not a regular file a reader may take in whole: a folder, a FIFO with no writer,
// a link to an endless device, nothing at all. Each case makes its kind of path and gives a
// fragment of the reason the reader must give. Shared by the reader's tests and the tests of
// every loader and command that reads a file through it.

#include <sys/stat.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace SpecialFiles {

struct Case {
  const char* name;
  void (*make)(const std::filesystem::path& path);
  const char* reason;
};

// Test parameters print as their name.
inline void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

inline std::vector<Case> All() {
  return {
      {"Folder", [](const std::filesystem::path& p) { std::filesystem::create_directories(p); },
       "not a regular file"},
      // Opening it for reading the usual way would wait for a writer for ever.
      {"FifoWithNoWriter", [](const std::filesystem::path& p) { ::mkfifo(p.c_str(), 0600); },
       "not a regular file"},
      // Reading it the usual way would go on until memory runs out.
      {"LinkToDevZero",
       [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "not a regular file"},
      {"Missing", [](const std::filesystem::path&) {}, "cannot open: No such file or directory"},
  };
}

// The case called `name`.
inline Case Named(std::string_view name) {
  for (const Case& c : All())
    if (c.name == name) return c;
  return {};
}

// Makes the case's path at `path`, creating its folder.
inline void Make(const Case& c, const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  c.make(path);
}

}  // namespace SpecialFiles
