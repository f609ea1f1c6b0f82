// Asset paths: the one form a path from a file may take, the file it names, and the refusal of
// every other path by each loader that takes one.

#include "platform/scene/asset_file.h"

#include <gtest/gtest.h>

#include "platform/scene/node_template.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "tests/support/test_world.h"

namespace {

using namespace std::string_literals;

struct PathCase {
  const char* name;
  // A std::string rather than a char pointer, so that a case can hold a NUL byte; the s suffix on
  // those literals keeps the bytes after it.
  std::string path;
  const char* reason;  // after `asset path "<path>" refused: `, empty for a path taken
};

// GoogleTest finds this overload by argument type and prints the case's name instead of its raw
// bytes.
void PrintTo(const PathCase& c, std::ostream* os) {
  *os << c.name;
}

class AssetPaths : public testing::TestWithParam<PathCase> {
 protected:
  // AssetFile is given no folder, so a live world has to supply the one it resolves against. The
  // tests create nothing there: only the building of the path is checked.
  TestWorld world{EngineSettings{.assetsDir = "/srv/game/assets", .fixedStep = 0.02f}};
};

TEST_P(AssetPaths, AreTakenInsideTheAssetsFolderOrRefusedWithTheReason) {
  const PathCase& c = GetParam();
  // A marker value: a refused path must leave the output argument as it was.
  std::filesystem::path file = "untouched";
  std::string error;
  const bool taken = AssetFile(c.path, ".json", file, error);
  if (*c.reason == '\0') {
    ASSERT_TRUE(taken) << error;
    EXPECT_EQ(file, "/srv/game/assets/" + c.path + ".json");
    // Both calls work on the text alone, without touching the disk. A path that climbed out would
    // give a relative form starting with "..", not the path that went in.
    const auto inside = file.lexically_normal().lexically_relative("/srv/game/assets");
    EXPECT_EQ(inside, c.path + ".json");
    EXPECT_TRUE(CheckAssetPath(c.path, error));
  } else {
    EXPECT_FALSE(taken);
    EXPECT_EQ(file, "untouched");
    // " refused: " is 10 characters long, so adding 10 to its position leaves just the reason,
    // such as "it is empty".
    EXPECT_EQ(error.substr(error.find(" refused: ") + 10), c.reason) << error;
    // A fresh string shows that CheckAssetPath writes the full message itself, and the same one as
    // AssetFile.
    std::string again;
    EXPECT_FALSE(CheckAssetPath(c.path, again));
    EXPECT_EQ(again, error);
  }
}

// Bytes are counted from 1: "Prefabs/" fills bytes 1 to 8, so a bad segment after it is reported
// at byte 9, and the NUL after "Prefabs/Coin" at byte 13. Only a segment that is exactly "." or
// ".." is refused for its dots, so "...x" and ".hidden" pass. AbsoluteWithANul breaks two rules
// and pins which one is reported: the leading slash.
INSTANTIATE_TEST_SUITE_P(
    Rule, AssetPaths,
    testing::Values(
        PathCase{"OneSegment", "Coin", ""}, PathCase{"Nested", "Prefabs/Objects/Tree", ""},
        PathCase{"SpacesDigitsAndMarks", "My Prefabs/Tree-2_b.v1", ""},
        PathCase{"DotsInsideASegment", "Prefabs/...x/.hidden", ""},
        PathCase{"Empty", "", "it is empty"}, PathCase{"Absolute", "/etc/passwd", "it is absolute"},
        PathCase{"AbsoluteWithANul", "/dev/zero\0"s, "it is absolute"},
        PathCase{"NulInside", "Prefabs/Coin\0.png"s,
                 R"("\u0000" at byte 13 is not a letter, digit, space, "_", "-" or ".")"},
        PathCase{"ClimbingOut", "../outside", R"(a ".." segment at byte 1)"},
        PathCase{"ClimbingOutHalfway", "Prefabs/../../etc/passwd", R"(a ".." segment at byte 9)"},
        PathCase{"DotSegment", "Prefabs/./Coin", R"(a "." segment at byte 9)"},
        PathCase{"DoubleSlash", "Prefabs//Coin", "an empty segment at byte 9"},
        PathCase{"TrailingSlash", "Prefabs/", "an empty segment at byte 9"},
        PathCase{"Backslash", R"(Prefabs\..\Coin)",
                 R"("\\" at byte 8 is not a letter, digit, space, "_", "-" or ".")"},
        PathCase{"LineBreak", "Prefabs/Co\nin",
                 R"("\n" at byte 11 is not a letter, digit, space, "_", "-" or ".")"},
        PathCase{"Delete", "Prefabs/Coin\x7f",
                 R"("\u007f" at byte 13 is not a letter, digit, space, "_", "-" or ".")"},
        PathCase{"DriveLetter", "C:/Windows",
                 R"(":" at byte 2 is not a letter, digit, space, "_", "-" or ".")"},
        PathCase{"HomeFolder", "~/x",
                 R"("~" at byte 1 is not a letter, digit, space, "_", "-" or ".")"},
        PathCase{"NonAscii", "Prefabs/\xC3\xA9t\xC3\xA9", "a character beyond ASCII at byte 9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AssetPathError, QuotesThePathAsJsonDoes) {
  std::string error;
  EXPECT_FALSE(CheckAssetPath("/dev/\"zero\"\0"s, error));
  EXPECT_EQ(error, R"(asset path "/dev/\"zero\"\u0000" refused: it is absolute)");
}

// A template and a scene asked for by code, and a scene of the build list: the refused path
// reaches no file (none is there, and a missing file would say so). The paths in files are in
// the scene tables.
TEST(AssetPathLoads, RefuseAnUnsafePathBeforeOpeningAnything) {
  TestWorld world;
  std::string error;
  EXPECT_EQ(NodeTemplate::LoadAsset("../Prefabs/Coin", error), nullptr);
  EXPECT_EQ(error, R"(asset path "../Prefabs/Coin" refused: a ".." segment at byte 1)");

  SceneBuilder builder(world.engine());
  // The same error string is passed again, still holding the template's message; the exact
  // comparison below shows that it is replaced, not appended to.
  EXPECT_FALSE(ReadSceneFile(builder, "/etc/passwd", error));
  EXPECT_EQ(error, R"(asset path "/etc/passwd" refused: it is absolute)");

  world.engine().SetBuildList({{.name = "Outside", .file = "Scenes/../../x", .build = {}}});
  world.engine().LoadScene("Outside");
  // "Scenes/" takes 7 bytes, so the first ".." segment starts at byte 8.
  EXPECT_EQ(world.engine().LastLoadError(),
            R"(asset path "Scenes/../../x" refused: a ".." segment at byte 8)");
  EXPECT_EQ(world.log.CountContaining(LogLevel::Error, "Scene \"Outside\" failed to load"), 1);
}

}  // namespace
