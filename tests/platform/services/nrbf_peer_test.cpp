// The save files against a real reader and writer of the format: the platform's own object
// serialiser, run on mono. Skipped where mono and its compiler are not installed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/services/nrbf_string.h"
#include "tests/support/test_world.h"

namespace {

using namespace std::string_literals;

// The shell's `command -v` exits with 0 when it finds the tool. The name goes in unquoted, so it
// must be a plain word.
bool Installed(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// Single quotes keep spaces in a path from splitting the argument; the path itself must contain no
// single quote.
std::string Quoted(const std::filesystem::path& p) {
  return "'" + p.string() + "'";
}

TEST(NrbfPeer, ThePlatformSerialiserReadsOurFilesAndWeReadItsFiles) {
  if (!Installed("mcs") || !Installed("mono")) GTEST_SKIP() << "mono or mcs is not installed";
  const std::filesystem::path exe = std::filesystem::path(NRBF_PEER_BUILD_DIR) / "nrbf_peer.exe";
  // Built anew on each run; a failed build ends the test before the peer is run.
  ASSERT_EQ(std::system(
                ("mcs -nologo -out:" + Quoted(exe) + " " + Quoted(NRBF_PEER_SOURCE) + " >/dev/null")
                    .c_str()),
            0);

  TestWorld w;
  // The UTF-8 sizes are chosen for the length prefix: 0 to 127 bytes take one prefix byte, 200
  // take two and 20002 take three. The third text mixes sequences of two, three and four bytes.
  const std::vector<std::string> texts = {
      "", "{\"count\":7,\"name\":\"brick\"}", "\xC3\xA9\xE2\x9C\x93 \xF0\x9D\x84\x9E",
      std::string(200, 'b'), std::string(20000, 'c') + "\xC3\xA9"};
  // File pairs for all texts are gathered first, so mono starts just once per direction.
  std::string writeArgs, readOursArgs, readTheirsArgs;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // TempDir() gives the same folder on each call, so the index in the file names keeps the texts
    // apart.
    const auto dir = w.TempDir();
    const std::string n = std::to_string(i);
    std::string ours, error;
    ASSERT_TRUE(NrbfString::Encode(texts[i], ours, error)) << error;
    WriteBytes(dir / ("ours" + n), ours);
    WriteBytes(dir / ("text" + n), texts[i]);
    readOursArgs += " " + Quoted(dir / ("ours" + n)) + " " + Quoted(dir / ("read" + n));
    writeArgs += " " + Quoted(dir / ("text" + n)) + " " + Quoted(dir / ("theirs" + n));
  }
  ASSERT_EQ(std::system(("mono " + Quoted(exe) + " read" + readOursArgs).c_str()), 0);
  ASSERT_EQ(std::system(("mono " + Quoted(exe) + " write" + writeArgs).c_str()), 0);

  for (std::size_t i = 0; i < texts.size(); ++i) {
    const std::string n = std::to_string(i);
    // Compared inside EXPECT_TRUE so that a failure does not print texts of 20000 bytes.
    EXPECT_TRUE(ReadBytes(w.TempDir() / ("read" + n)) == texts[i])
        << "the peer read text " << i << " differently";
    const std::string theirs = ReadBytes(w.TempDir() / ("theirs" + n));
    std::string text, error;
    ASSERT_TRUE(NrbfString::Decode(theirs, text, error)) << "text " << i << ": " << error;
    EXPECT_TRUE(text == texts[i]) << "we read the peer's text " << i << " differently";
    // Stricter than reading each other's files: both writers must also choose the same header
    // values and the same prefix length.
    EXPECT_TRUE(theirs == ReadBytes(w.TempDir() / ("ours" + n)))
        << "the streams of text " << i << " differ";
  }
}

}  // namespace
