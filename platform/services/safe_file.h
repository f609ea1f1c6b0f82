#pragma once
// Whole-file writes for small data files (save files): a write never leaves a half-written
// file. They are read back with ReadRegularFile (platform/core/file_read.h).

#include <filesystem>
#include <string>
#include <string_view>

namespace SafeFile {
// Writes `bytes` to a new temporary file in the folder of `file`, flushes it to the disk
// (fsync), renames it over `file` and flushes the folder. On failure the old file is left as
// it was, the temporary file is removed and `error` says why.
bool WriteAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& error);
}  // namespace SafeFile
