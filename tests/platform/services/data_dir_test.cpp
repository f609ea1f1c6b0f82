/*
 * Checks which folder is chosen for user data and that it can be created with its parents. The
 * tests change process-wide state, an environment variable and the chosen folder, and set it back
 * at the end.
 */
#include "platform/services/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/test_world.h"

namespace {

TEST(DataDir, DefaultFollowsTheUserDataFolder) {
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied at once, because setenv and unsetenv may invalidate the pointer getenv returned.
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", "/tmp/xdg-here", 1);
  EXPECT_EQ(DataDir::Default(), std::filesystem::path("/tmp/xdg-here/bricklands"));
  unsetenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  if (home) {
    EXPECT_EQ(DataDir::Default(), std::filesystem::path(home) / ".local/share/bricklands");
  }
  if (old) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

TEST(DataDir, SetChoosesTheFolderAndEnsureCreatesIt) {
  TestWorld w;
  const auto dir = w.TempDir() / "a" / "b";
  DataDir::Set(dir);
  EXPECT_EQ(DataDir::Get(), dir);
  EXPECT_TRUE(DataDir::Ensure());
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  DataDir::Set(DataDir::Default());
}

}  // namespace
