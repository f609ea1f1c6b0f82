#pragma once
// Whole-file reads and writes for small data files (save files): a write never leaves a
// half-written file, a read never takes more than a fixed size.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace SafeFile {
// Writes `bytes` to a new temporary file in the folder of `file`, flushes it to the disk
// (fsync), renames it over `file` and flushes the folder. On failure the old file is left as
// it was, the temporary file is removed and `error` says why.
bool WriteAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& error);

// Reads the whole regular file `file` into `bytes` when it holds at most `maxBytes`; false with
// `error` otherwise (`bytes` untouched).
bool ReadAll(const std::filesystem::path& file, std::size_t maxBytes, std::string& bytes,
             std::string& error);
}  // namespace SafeFile
