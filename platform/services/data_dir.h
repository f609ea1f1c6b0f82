#pragma once
// The per-user folder that holds the store, analytics and save files.

#include <filesystem>

namespace DataDir {
// $XDG_DATA_HOME/bricklands, else ~/.local/share/bricklands, else ./bricklands-data.
std::filesystem::path Default();
// The folder in use: Default() unless Set() chose another (--data-dir).
const std::filesystem::path& Get();
void Set(std::filesystem::path dir);
// Creates the folder in use when missing; false (with an error logged) when that fails.
bool Ensure();
}  // namespace DataDir
