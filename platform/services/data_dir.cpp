/*
 * Keeps one process-wide folder path, chosen from the environment unless Set replaces it, and
 * creates the folder on request.
 */
#include "platform/services/data_dir.h"

#include <cstdlib>
#include <system_error>

#include "platform/core/log.h"

namespace DataDir {
namespace {
std::filesystem::path& Current() {
  // Initialised on first use, even when that use is Set; later changes to the environment have no
  // effect on it.
  static std::filesystem::path dir = Default();
  return dir;
}
}  // namespace

std::filesystem::path Default() {
  // A variable that is set but empty counts as unset.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "bricklands";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "bricklands";
  return std::filesystem::current_path() / "bricklands-data";
}

const std::filesystem::path& Get() {
  return Current();
}

void Set(std::filesystem::path dir) {
  Current() = std::move(dir);
}

bool Ensure() {
  std::error_code ec;
  // A folder that already exists is not an error, so repeated calls succeed.
  std::filesystem::create_directories(Current(), ec);
  if (ec) {
    Log::Error("cannot create data folder " + Current().string() + ": " + ec.message());
    return false;
  }
  return true;
}
}  // namespace DataDir
