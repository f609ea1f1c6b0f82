// The loader's checks of the templates that the resource table names: a flight piece is spawned
// at the character, so one that is pickable would be picked up there at once, every delivery
// feeding the next; a farmable source must carry what the sword reads.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "game/resources/ressource_manager.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "tests/game/support/game_world.h"
#include "tests/support/temp_dir.h"

namespace {

// One row for both suites. The strings are std::string so that a case can be joined from raw JSON
// and kBox. Each refused row breaks a single rule, so the expected message does not depend on the
// order of the checks.
struct TemplateCase {
  const char* name;
  std::string root;   // the template's root node
  std::string error;  // after the field's path; empty when the table loads
};

// GoogleTest calls this to show the parameter, so a failure reads as the case name instead of a
// dump of the struct's bytes.
void PrintTo(const TemplateCase& c, std::ostream* os) {
  *os << c.name;
}

// A game world on assets of the test's own.
class ResourceTable : public ::testing::TestWithParam<TemplateCase> {
 protected:
  // Wraps `root` as the whole template file, so it must be a complete JSON object. Call it before
  // Load, which resolves the asset by this same path without the ".json".
  void WriteTemplate(const std::string& asset, const std::string& root) {
    const auto file = dir_.Path() / (asset + ".json");
    // Asset names contain slashes: "Prefabs/Pieces/Piece" needs the folder Prefabs/Pieces, and the
    // stream would not create it.
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so it is closed and the text written out by the end of this
    // statement, before a Load can read it.
    std::ofstream(file) << R"({"root": )" + root + "}";
  }
  // Reads a scene holding the resource manager with these fields; the error when it fails.
  std::string Load(const std::string& fields) {
    // `fields` is pasted in as is and must be a complete JSON object. The manager is the first
    // component of the first node, hence the /nodes/0/components/0/fields prefix in the expected
    // errors.
    SceneBuilder builder(world.engine());
    std::string error;
    const std::string text =
        R"({"nodes": [{"name": "Managers", "components": [{"class": "RessourceManager", "fields": )" +
        fields + "}]}]}";
    // Only a text that was read without error is committed; after a refusal the nodes never reach
    // the engine.
    if (ReadSceneText(builder, text, "Table.json", error)) builder.Commit();
    return error;
  }

 private:
  // Declared ahead of `world`, because members are built in declaration order and destroyed in
  // reverse: the folder exists before the world takes its path and outlives it.
  ScopedTempDir dir_{"bricklands-table-"};

 protected:
  GameWorld world{dir_.Path()};
};

// A single component without a comma around it; each case adds its own separators.
const std::string kBox =
    R"({"class": "BoxCollider", "fields": {"size": [0.3, 0.3, 0.3], "isTrigger": true}})";

// A suite of its own, so that its cases feed only the flight piece test; Sources does the same for
// the farmable ones.
class FlightPieces : public ResourceTable {};

TEST_P(FlightPieces, APieceThatCouldBePickedUpOrFallRefusesTheLoad) {
  const TemplateCase& c = GetParam();
  WriteTemplate("Prefabs/Pieces/Piece", c.root);
  // The piece sits in the second entry, so the error must point at ressources/1. The first entry
  // has no template and must load that way.
  const std::string error = Load(
      R"({"ressources": [{"name": "Broken brick"}, {"name": "Brick", "templateObject": "Prefabs/Pieces/Piece"}]})");
  if (c.error.empty()) {
    EXPECT_EQ(error, "");
    // Stops the test here if the commit left no manager, since the next line dereferences it.
    ASSERT_NE(RessourceManager::Instance(), nullptr);
    EXPECT_TRUE(RessourceManager::Instance()->ressources[1].templateObject);
  } else {
    // The whole message is compared, so a wrong field path or node name fails as well as a wrong
    // reason.
    EXPECT_EQ(error,
              "Table.json: /nodes/0/components/0/fields/ressources/1/templateObject: "
              "flight piece \"Prefabs/Pieces/Piece\" " +
                  c.error);
    EXPECT_TRUE(world.engine().Roots().empty());
  }
}

// The rules cover the whole template, not just its root: the script on the child "Shine" is found,
// and the root's box plus the sphere on "Rim" count as 2 colliders.
INSTANTIATE_TEST_SUITE_P(
    Templates, FlightPieces,
    ::testing::Values(
        TemplateCase{
            "MeshAndTriggerBox",
            R"({"name": "Piece", "components": [{"class": "MeshRenderer"}, )" + kBox + "]}", ""},
        TemplateCase{"TaggedPickable",
                     R"({"name": "Piece", "tag": "RessourceToPick", "components": [)" + kBox + "]}",
                     "is pickable: node \"Piece\" is tagged \"RessourceToPick\", so it would be "
                     "picked up as it leaves the character"},
        TemplateCase{
            "ChildCarriesThePickupScript",
            R"({"name": "Piece", "components": [)" + kBox +
                R"(], "children": [{"name": "Shine", "components": [{"class": "RessourceToPick"}]}]})",
            "is pickable: node \"Shine\" carries RessourceToPick, so it would be picked "
            "up as it leaves the character"},
        TemplateCase{
            "WithABody",
            R"({"name": "Piece", "components": [)" + kBox + R"(, {"class": "Rigidbody"}]})",
            "must fly, not fall: node \"Piece\" carries a Rigidbody"},
        TemplateCase{"NoCollider",
                     R"({"name": "Piece", "components": [{"class": "MeshRenderer"}]})",
                     "must hold exactly one collider, not 0"},
        TemplateCase{
            "TwoColliders",
            R"({"name": "Piece", "components": [)" + kBox +
                R"(], "children": [{"name": "Rim", "components": [{"class": "SphereCollider"}]}]})",
            "must hold exactly one collider, not 2"}),
    [](const auto& info) { return std::string(info.param.name); });

class Sources : public ResourceTable {};

TEST_P(Sources, ASourceWithoutTheFarmableTagOrScriptRefusesTheLoad) {
  const TemplateCase& c = GetParam();
  WriteTemplate("Prefabs/Sources/Pile", c.root);
  // The null second entry must be accepted, or the case with an empty error would fail; the
  // template is entry 0 in the expected path.
  const std::string error = Load(R"({"sourcesPoints": ["Prefabs/Sources/Pile", null]})");
  if (c.error.empty()) {
    EXPECT_EQ(error, "");
  } else {
    EXPECT_EQ(error,
              "Table.json: /nodes/0/components/0/fields/sourcesPoints/0: farmable source "
              "\"Prefabs/Sources/Pile\" " +
                  c.error);
  }
}

// A root that gives no tag is reported as "Untagged".
INSTANTIATE_TEST_SUITE_P(
    Templates, Sources,
    ::testing::Values(
        TemplateCase{
            "TaggedWithItsScript",
            R"({"tag": "Ressource", "components": [{"class": "RessourceToFarm"}, )" + kBox + "]}",
            ""},
        TemplateCase{"Untagged", R"({"components": [{"class": "RessourceToFarm"}]})",
                     "must be tagged \"Ressource\", not \"Untagged\""},
        TemplateCase{"WithoutItsScript", R"({"tag": "Ressource", "components": [)" + kBox + "]}",
                     "must carry RessourceToFarm on its root"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
