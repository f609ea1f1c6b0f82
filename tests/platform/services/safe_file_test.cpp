// Whole-file writes that never leave half a file.

#include "platform/services/safe_file.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace {

// Gives bare names from one level of `dir`. directory_iterator promises no order, so compare the
// result as it stands only where a single entry is expected.
std::vector<std::string> Names(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename());
  return names;
}

TEST(SafeFile, AWriteReplacesTheFileAndLeavesNoTemporaryFile) {
  TestWorld w;
  const auto file = w.WriteFile("save", "old contents that are longer");
  std::string error;
  // The length is given because a plain literal would stop at the zero byte: 3 + 1 + 5 = 9 bytes,
  // against 3 without it.
  ASSERT_TRUE(SafeFile::WriteAtomically(file, std::string("new\0bytes", 9), error)) << error;
  EXPECT_EQ(ReadBytes(file), std::string("new\0bytes", 9));
  EXPECT_EQ(Names(w.TempDir()), std::vector<std::string>{"save"});
}

TEST(SafeFile, AFailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  TestWorld w;
  // A folder where the file should be: the rename over it fails.
  const auto target = w.TempDir() / "save";
  // The inner folder lets the test see afterwards that the target kept its contents.
  std::filesystem::create_directories(target / "inside");
  std::string error;
  EXPECT_FALSE(SafeFile::WriteAtomically(target, "new", error));
  EXPECT_NE(error.find("cannot replace"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
  EXPECT_EQ(Names(w.TempDir()), std::vector<std::string>{"save"});
}

}  // namespace
