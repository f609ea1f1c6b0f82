// `bricklands save-inspect FILE`: the saved text on stdout byte for byte, or why not on stderr.

#include "app/save_inspect.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/services/nrbf_string.h"
#include "tests/platform/core/special_files.h"
#include "tests/platform/services/hostile_save_files.h"
#include "tests/support/test_world.h"

namespace {

using namespace std::string_literals;

// A text with a non-ASCII letter, a NUL-free control character and no final newline.
const std::string kText = "{\"name\":\"Brique \xC3\xA9\",\n\t\"count\":7}";

// Encodes `text` as the binary stream that the command reads and returns the path of the file
// written. A failed encoding is reported with its reason but does not end the test.
std::filesystem::path SaveFile(TestWorld& w, const std::string& text) {
  std::string stream, error;
  EXPECT_TRUE(NrbfString::Encode(text, stream, error)) << error;
  return w.WriteFile("save", stream);
}

TEST(SaveInspect, WritesTheTextAndNothingElse) {
  TestWorld w;
  std::ostringstream out, err;
  EXPECT_EQ(SaveInspect({SaveFile(w, kText).string()}, out, err), 0);
  // The whole output is compared, so even an added final newline would fail; the text itself ends
  // without one.
  EXPECT_TRUE(out.str() == kText);
  EXPECT_EQ(err.str(), "");
}

// Runs once for each entry of the shared list of malformed files, which gives the bytes and the
// reason expected.
class SaveInspectHostile : public ::testing::TestWithParam<HostileSaveFiles::Case> {};

TEST_P(SaveInspectHostile, RejectsTheFileOnStderrWithExitCodeOne) {
  TestWorld w;
  const auto file = w.WriteFile("hostile", GetParam().bytes);
  std::ostringstream out, err;
  EXPECT_EQ(SaveInspect({file.string()}, out, err), 1);
  // A rejected file must leave stdout empty, so a caller that redirects it never gets part of a
  // text.
  EXPECT_EQ(out.str(), "");
  EXPECT_NE(err.str().find(GetParam().reason), std::string::npos) << err.str();
}

INSTANTIATE_TEST_SUITE_P(Files, SaveInspectHostile, ::testing::ValuesIn(HostileSaveFiles::All()),
                         [](const auto& info) { return std::string(info.param.name); });

// Here the path itself is the problem: each case puts something other than a regular file there.
class SaveInspectSpecial : public ::testing::TestWithParam<SpecialFiles::Case> {};

TEST_P(SaveInspectSpecial, RefusesAnythingButARegularFileAtOnceWithExitCodeOne) {
  TestWorld w;
  const auto path = w.TempDir() / "special";
  SpecialFiles::Make(GetParam(), path);
  std::ostringstream out, err;
  EXPECT_EQ(SaveInspect({path.string()}, out, err), 1);
  EXPECT_EQ(out.str(), "");
  // The full line is fixed: command name, path, reason and one newline.
  EXPECT_EQ(err.str(),
            "bricklands save-inspect: " + path.string() + ": " + GetParam().reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(Paths, SaveInspectSpecial, ::testing::ValuesIn(SpecialFiles::All()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SaveInspect, AWrongCommandLineIsExitCodeTwo) {
  TestWorld w;
  std::ostringstream out, err;
  // No path and two paths are both wrong usage, whose code 2 differs from the 1 given for a
  // rejected file.
  EXPECT_EQ(SaveInspect({}, out, err), 2);
  EXPECT_EQ(SaveInspect({"a", "b"}, out, err), 2);
  EXPECT_EQ(out.str(), "");
}

// The real executable, through a shell: what reaches stdout is exactly the text.
TEST(SaveInspect, TheExecutableWritesTheTextByteForByte) {
  TestWorld w;
  const auto file = SaveFile(w, kText);
  const auto out = w.TempDir() / "out", err = w.TempDir() / "err";
  // BRICKLANDS_EXE is a string literal that joins its neighbours at compile time. The single
  // quotes keep a path with spaces as one shell word.
  const std::string command = "'" BRICKLANDS_EXE "' save-inspect '" + file.string() + "' >'" +
                              out.string() + "' 2>'" + err.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_TRUE(ReadBytes(out) == kText);
  EXPECT_EQ(ReadBytes(err), "");

  const auto bad = w.WriteFile("bad", HostileSaveFiles::kHeader);
  // Uses the same output files again: the shell empties them on redirection, so an empty `out`
  // shows that this run wrote nothing there.
  const std::string rejected = "'" BRICKLANDS_EXE "' save-inspect '" + bad.string() + "' >'" +
                               out.string() + "' 2>'" + err.string() + "'";
  const int status = std::system(rejected.c_str());
  // std::system returns a wait status, not the exit code, so it has to be unpacked before
  // comparing with 1.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  EXPECT_EQ(ReadBytes(out), "");
  EXPECT_NE(ReadBytes(err).find("no root record"), std::string::npos) << ReadBytes(err);
}

// A FIFO that nobody writes: the command answers at once (the time limit only ends a command
// that would wait for ever).
TEST(SaveInspect, TheExecutableRefusesAFifoWithoutWaitingForAWriter) {
  TestWorld w;
  const auto fifo = w.TempDir() / "fifo";
  // Opening a FIFO for reading normally blocks until a writer opens it, and here none ever does.
  SpecialFiles::Make(SpecialFiles::Named("FifoWithNoWriter"), fifo);
  const auto err = w.TempDir() / "err";
  const std::string command = "timeout 60 '" BRICKLANDS_EXE "' save-inspect '" + fifo.string() +
                              "' >/dev/null 2>'" + err.string() + "'";
  const int status = std::system(command.c_str());
  // If the limit ended the command, `timeout` would exit with 124, so code 1 shows that the
  // command answered by itself.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(ReadBytes(err).find("not a regular file"), std::string::npos) << ReadBytes(err);
}

}  // namespace
