// Layer names belong to their engine: built-in layers at the start of each, a failed load's
// layers dropped with it.

#include "platform/scene/layers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/scene/node_template.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "tests/support/test_world.h"

namespace {

// Reads `text` as a scene into a builder of the running engine; the error, empty on success.
std::string ReadScene(Engine& engine, const std::string& text) {
  SceneBuilder builder(engine);
  std::string error;
  ReadSceneText(builder, text, "Layers.json", error);
  return error;
}

void ExpectBuiltInLayersOnly() {
  EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(Layers::NameToLayer("Ground"), 1);
  EXPECT_EQ(Layers::NameToLayer("UI"), 2);
  EXPECT_EQ(Layers::LayerToName(3), "");
  EXPECT_EQ(Layers::NameToLayer("Water"), -1);
}

TEST(Layers, EachEngineStartsWithTheBuiltInLayersOnly) {
  {
    TestWorld first;
    ExpectBuiltInLayersOnly();
    EXPECT_EQ(ReadScene(first.engine(), R"({"nodes": [{"layer": "Water"}, {"layer": "Lava"}]})"),
              "");
    EXPECT_EQ(Layers::NameToLayer("Water"), 3);
    EXPECT_EQ(Layers::Mask({"Ground", "Lava"}), (1u << 1) | (1u << 4));
  }
  ExpectBuiltInLayersOnly();
  EXPECT_EQ(Layers::Define("Water"), -1);

  TestWorld second;
  ExpectBuiltInLayersOnly();
  EXPECT_EQ(Layers::Define("Lava"), 3);
}

TEST(Layers, AFailedLoadDropsTheLayersItDefined) {
  TestWorld world;
  EXPECT_EQ(ReadScene(world.engine(), R"({"nodes": [{"layer": "Water"}]})"), "");
  EXPECT_NE(ReadScene(world.engine(), R"({"nodes": [{"layer": "Lava"}, {"layer": "Mud"}, 7]})"),
            "");
  EXPECT_EQ(Layers::NameToLayer("Lava"), -1);
  EXPECT_EQ(Layers::NameToLayer("Mud"), -1);
  EXPECT_EQ(Layers::NameToLayer("Water"), 3);
  EXPECT_EQ(Layers::LayerToName(4), "");
}

// A template's first read, on its own, is a load too.
TEST(Layers, AFailedTemplateReadDropsTheLayersItDefined) {
  const auto assets = std::filesystem::temp_directory_path() /
                      ("bricklands-layers-test-" + std::to_string(::getpid()));
  WriteBytes(assets / "Prefabs/Bad.json",
             R"({"root": {"layer": "Ice", "children": [{"layer": "Sand", "nope": 1}]}})");
  {
    TestWorld world(EngineSettings{.assetsDir = assets, .fixedStep = 0.02f});
    std::string error;
    EXPECT_EQ(NodeTemplate::LoadAsset("Prefabs/Bad", error), nullptr);
    EXPECT_NE(error.find("/root/children/0/nope: unknown key"), std::string::npos) << error;
    EXPECT_EQ(Layers::NameToLayer("Ice"), -1);
    EXPECT_EQ(Layers::NameToLayer("Sand"), -1);
    EXPECT_EQ(Layers::Define("Snow"), 3);
  }
  std::filesystem::remove_all(assets);
}

}  // namespace
