#pragma once
// Reading a whole data file (an asset, a save file) with a bound on what it may cost: only a
// regular file is read, never more than a given number of bytes, and nothing blocks on a FIFO or
// a device that an untrusted path may name.

#include <cstddef>
#include <filesystem>
#include <string>

// Reads the regular file `file` into `bytes` when it holds at most `maxBytes`. Otherwise returns
// false with `bytes` untouched and `error` reading "<file>: <why>": it cannot be opened, it is
// not a regular file (a folder, a FIFO, a device), or its size is over the limit (both named).
bool ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& bytes,
                     std::string& error);
