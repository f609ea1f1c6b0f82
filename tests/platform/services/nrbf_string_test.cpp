// The save files' stream format: the exact bytes written, and every malformed stream refused.

#include "platform/services/nrbf_string.h"

#include <gtest/gtest.h>

#include "tests/platform/services/hostile_save_files.h"

namespace {

using namespace std::string_literals;

struct Layout {
  const char* name;
  std::string text;
  // Not produced by Encode, so a mistake shared by Encode and Decode cannot hide itself.
  std::string expected;  // the whole stream, written out by hand
};

std::vector<Layout> Layouts() {
  // The 17-byte header and the 5-byte start of the string record, the same for each layout. What
  // follows is the length prefix, the text and the end byte 0B. In "Ascii" the first 0B is the
  // length 11 and the last one is the end record. "NonAscii" has 3 characters but prefix 9, since
  // the prefix counts UTF-8 bytes: 2 + 3 + 4.
  const std::string head =
      "\x00\x01\x00\x00\x00\xFF\xFF\xFF\xFF\x01\x00\x00\x00\x00\x00\x00\x00\x06\x01\x00\x00\x00"s;
  return {
      {"Empty", "", head + "\x00\x0B"s},
      {"Ascii", "{\"count\":7}", head + "\x0B{\"count\":7}\x0B"s},
      {"NonAscii", "\xC3\xA9\xE2\x9C\x93\xF0\x9D\x84\x9E",
       head + "\x09\xC3\xA9\xE2\x9C\x93\xF0\x9D\x84\x9E\x0B"s},
      {"LongestOneBytePrefix", std::string(127, 'a'),
       head + "\x7F"s + std::string(127, 'a') + "\x0B"s},
      // 200 = 0x48 + 1 * 128
      {"TwoBytePrefix", std::string(200, 'b'),
       head + "\xC8\x01"s + std::string(200, 'b') + "\x0B"s},
      // 20000 = 0x20 + 0x1C * 128 + 1 * 16384
      {"ThreeBytePrefix", std::string(20000, 'c'),
       head + "\xA0\x9C\x01"s + std::string(20000, 'c') + "\x0B"s},
  };
}

class StreamLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(StreamLayout, IsWrittenByteForByteAndReadBack) {
  std::string stream, error;
  ASSERT_TRUE(NrbfString::Encode(GetParam().text, stream, error)) << error;
  EXPECT_TRUE(stream == GetParam().expected) << "the bytes differ from the format";
  // Starts non-empty so that the "Empty" layout shows Decode replacing the old text.
  std::string text = "unchanged";
  // Reads the handwritten bytes, not `stream`, so decoding is checked even when encoding is wrong.
  ASSERT_TRUE(NrbfString::Decode(GetParam().expected, text, error)) << error;
  EXPECT_TRUE(text == GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Strings, StreamLayout, ::testing::ValuesIn(Layouts()),
                         [](const auto& info) { return std::string(info.param.name); });

// The literal is split before "abc" because a, b and c are hex digits and would otherwise be taken
// into the \x00 escape.
TEST(NrbfString, ALengthPrefixMayUseAllFiveBytes) {
  // 3 written in five groups (the last one zero) is still 3.
  const std::string stream = HostileSaveFiles::kHeader + HostileSaveFiles::kStringRecord +
                             "\x83\x80\x80\x80\x00"s + "abc" + HostileSaveFiles::kEnd;
  std::string text, error;
  ASSERT_TRUE(NrbfString::Decode(stream, text, error)) << error;
  EXPECT_EQ(text, "abc");
}

TEST(NrbfString, TextThatIsNotUtf8IsNotWritten) {
  std::string stream = "kept", error;
  // The byte FF never occurs in UTF-8. A refused Encode leaves the output as it was, so a caller
  // keeps its earlier stream.
  EXPECT_FALSE(NrbfString::Encode("a\xFF"s, stream, error));
  EXPECT_EQ(stream, "kept");
  EXPECT_NE(error.find("not UTF-8"), std::string::npos);
}

class HostileStream : public ::testing::TestWithParam<HostileSaveFiles::Case> {};

TEST_P(HostileStream, IsRefusedWithItsReasonAndTheTextUntouched) {
  std::string text = "untouched", error;
  EXPECT_FALSE(NrbfString::Decode(GetParam().bytes, text, error));
  EXPECT_EQ(text, "untouched");
  // The reason only has to contain the fragment, so the wording around it may change.
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << "reason given: " << error;
}

// The case names become test names, so a failure points to its stream.
INSTANTIATE_TEST_SUITE_P(Files, HostileStream, ::testing::ValuesIn(HostileSaveFiles::All()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
