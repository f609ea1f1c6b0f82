// Whole-file reads bounded in size, of regular files only.

#include "platform/core/file_read.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "tests/platform/core/special_files.h"

namespace {

class FileRead : public ::testing::Test {
 protected:
  // The process id and the test name keep tests that run at the same time out of each other's
  // directory. The name of a parameterised test contains a slash, which nests the path;
  // create_directories makes the levels in between.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("bricklands-file-read-" + std::to_string(::getpid()) + "-" +
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path Write(const std::string& name, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are written out
    // before the path is returned.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  }
};

TEST_F(FileRead, ReadsFilesUpToTheLimitByteForByte) {
  std::string bytes, error;
  // The limit is inclusive: four bytes pass a limit of 4. The length is given because the literal
  // contains a zero byte and would otherwise end at ab.
  ASSERT_TRUE(ReadRegularFile(Write("exact", std::string("ab\0c", 4)), 4, bytes, error)) << error;
  EXPECT_EQ(bytes, std::string("ab\0c", 4));
  ASSERT_TRUE(ReadRegularFile(Write("empty", ""), 4, bytes, error)) << error;
  EXPECT_EQ(bytes, "");
}

TEST_F(FileRead, RefusesAFileOverTheLimitWithItsSizeAndTheLimit) {
  const auto file = Write("big", std::string(101, 'x'));
  std::string bytes = "untouched", error;
  EXPECT_FALSE(ReadRegularFile(file, 100, bytes, error));
  EXPECT_EQ(error, file.string() + ": 101 bytes, larger than the limit of 100 bytes");
  EXPECT_EQ(bytes, "untouched");
}

class FileReadSpecial : public FileRead,
                        public ::testing::WithParamInterface<SpecialFiles::Case> {};

TEST_P(FileReadSpecial, IsRefusedAtOnceWithTheFileAndTheReason) {
  const auto path = dir / "special";
  SpecialFiles::Make(GetParam(), path);
  std::string bytes = "untouched", error;
  // A limit of 1 MiB keeps size from being the reason for the refusal.
  EXPECT_FALSE(ReadRegularFile(path, 1 << 20, bytes, error));
  // Searching backwards from position 0 can match at the start alone, so this tests for a prefix.
  EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
  EXPECT_EQ(bytes, "untouched");
}

INSTANTIATE_TEST_SUITE_P(Paths, FileReadSpecial, ::testing::ValuesIn(SpecialFiles::All()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
