// Material assets: the file an asset path names, and the files and paths a load refuses.

#include "platform/ui/render_material.h"

#include <gtest/gtest.h>

#include "platform/scene/asset_file.h"
#include "platform/ui/sprite.h"
#include "tests/platform/core/special_files.h"
#include "tests/support/test_world.h"

namespace {

// Gives a test its own assets directory, which is also the world's asset root, and deletes it at
// the end. The parameterised fixtures below build on it.
class MaterialFiles : public ::testing::Test {
 protected:
  // The world is told of the directory before any file is in it; tests write their files
  // afterwards and the load finds them.
  MaterialFiles() : world(EngineSettings{.assetsDir = Dir(), .fixedStep = 0.02f}) {}
  ~MaterialFiles() override { std::filesystem::remove_all(Dir()); }
  // Static, since it is needed to construct the world. The path comes from the running test's
  // name, so calls within one test agree.
  static std::filesystem::path Dir() {
    return std::filesystem::temp_directory_path() /
           ("bricklands-materials-" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
  }
  TestWorld world;
};

TEST_F(MaterialFiles, AnAssetPathReadsItsMaterialFile) {
  WriteBytes(Dir() / "Materials/Red.material.json",
             R"({"shader": "Standard", "color": [1, 0, 0, 0.5]})");
  std::string error;
  // The asset path leaves out the ".material.json" ending, which the load adds.
  auto red = RenderMaterial::LoadAsset("Materials/Red", error);
  ASSERT_NE(red, nullptr) << error;
  EXPECT_EQ(red->GetShader(), ShaderRef::Find("Standard"));
  EXPECT_EQ(red->color, Color(1, 0, 0, 0.5f));
}

// The files are there: only the form of the path refuses them.
TEST_F(MaterialFiles, MaterialsAndSpritesRefuseAnUnsafeAssetPath) {
  WriteBytes(Dir() / "Materials/Red.material.json", R"({"color": [1, 0, 0, 1]})");
  WriteBytes(Dir() / "Materials/Icon.png", "png");
  std::string error;
  // The path would lead back to the Red file written above. "Materials/" takes bytes 1 to 10, so
  // the ".." segment starts at byte 11.
  EXPECT_EQ(RenderMaterial::LoadAsset("Materials/../Materials/Red", error), nullptr);
  EXPECT_EQ(error, R"(asset path "Materials/../Materials/Red" refused: a ".." segment at byte 11)");
  // The full path of a file that exists, and in the assets directory at that, is still refused for
  // being absolute.
  EXPECT_EQ(Sprite::LoadAsset((Dir() / "Materials/Icon").string(), error), nullptr);
  EXPECT_EQ(error,
            "asset path \"" + (Dir() / "Materials/Icon").string() + "\" refused: it is absolute");
  // The same icon loads by its relative path. Its bytes are no real picture, so the load does not
  // depend on the image data.
  ASSERT_NE(Sprite::LoadAsset("Materials/Icon", error), nullptr) << error;
}

struct MaterialCase {
  const char* name;
  std::string text;
  const char* reason;  // after "<file>: "
};

void PrintTo(const MaterialCase& c, std::ostream* os) {
  *os << c.name;
}

// MaterialFiles already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class HostileMaterial : public MaterialFiles, public ::testing::WithParamInterface<MaterialCase> {};

TEST_P(HostileMaterial, IsRefusedWithTheFileAndTheReason) {
  const auto file = Dir() / "Materials/Bad.material.json";
  WriteBytes(file, GetParam().text);
  std::string error;
  EXPECT_EQ(RenderMaterial::LoadAsset("Materials/Bad", error), nullptr);
  // A search, not an equality: the message has text before the file's name, and some reasons in
  // the table give only the start of the message.
  EXPECT_NE(error.find(file.string() + ": " + GetParam().reason), std::string::npos) << error;
}

// The two number cases differ in where they overflow: 1e400 does not fit a double, while 1e39 does
// but is above the float limit of about 3.4e38. The malformed text is 10 bytes long, so byte 11 is
// where the input ends too early.
INSTANTIATE_TEST_SUITE_P(
    Files, HostileMaterial,
    ::testing::Values(
        MaterialCase{"NumberBeyondDouble", R"({"color": [1e400, 0, 0, 1]})",
                     "/: a number is beyond the range of a double"},
        MaterialCase{"ColourBeyondFloat", R"({"color": [1, 0, 1e39, 1]})",
                     "/color: expected [r, g, b, a], numbers a float holds"},
        MaterialCase{"ColourOfThree", R"({"color": [1, 0, 0]})", "/color: expected [r, g, b, a]"},
        MaterialCase{"UnknownShader", R"({"shader": "Nope"})", "/shader: unknown shader"},
        MaterialCase{"NotAnObject", R"([1, 2])", "/: expected an object"},
        MaterialCase{"Malformed", R"({"color": )", "/: malformed JSON at byte 11"}),
    [](const auto& info) { return std::string(info.param.name); });

class SpecialMaterialFiles : public MaterialFiles,
                             public ::testing::WithParamInterface<SpecialFiles::Case> {};

TEST_P(SpecialMaterialFiles, AreRefusedWithTheFileAndTheReason) {
  const auto file = Dir() / "Materials/Special.material.json";
  // Puts the case's special file where the material is expected, so the load meets it under an
  // ordinary asset path.
  SpecialFiles::Make(GetParam(), file);
  std::string error;
  EXPECT_EQ(RenderMaterial::LoadAsset("Materials/Special", error), nullptr);
  // Here the whole message is fixed: the asset path as asked for, the file it led to, and the
  // reason.
  EXPECT_EQ(error, "material \"Materials/Special\": " + file.string() + ": " + GetParam().reason);
}

// The cases come from a shared list, so one added there is tried on materials too.
INSTANTIATE_TEST_SUITE_P(Paths, SpecialMaterialFiles, ::testing::ValuesIn(SpecialFiles::All()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
