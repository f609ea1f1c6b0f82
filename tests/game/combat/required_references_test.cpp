// The combat scripts' references that a scene must fill: an enemy or a soldier written with one
// of them left out fails to load, with an error naming the field.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "tests/game/support/game_world.h"

namespace {

// `field(name, id)` writes `, "name": "id"`, or nothing for the field left out.
using Field = std::function<std::string(const char* name, const char* id)>;

// Passes the scene's five references through `field`, so one can be dropped without touching the
// rest. The literal fields `maxHealth` and `isAttacking` come first because `field` writes a
// leading comma: the JSON stays valid whichever reference is missing. `navMesh` names the enemy's
// own node "e", which carries the NavAgent, and the sword on the child points back to that node.
std::string EnnemiScene(const Field& field) {
  return R"({"nodes": [{"id": "e", "name": "Ennemi", "tag": "Ennemi", "components": [
      {"class": "Ennemi", "fields": {"maxHealth": 60)" +
         field("navMesh", "e") + field("animator", "m") + field("lifeBar", "b") +
         field("imgBlood", "blood") + R"(}}, {"class": "NavAgent"}],
    "children": [{"id": "m", "name": "Model", "components": [{"class": "AnimParams"}]},
      {"id": "b", "name": "HealthBar", "components": [{"class": "UiImage"}]},
      {"id": "blood", "name": "Blood"},
      {"name": "Weapon", "components": [{"class": "SwordEnnemi", "fields": {"isAttacking": false)" +
         field("ennemi", "e") + "}}]}]}]}";
}

// Built the same way with three references: `animator` and `imgBlood` on the soldier, `soldier` on
// the blade of its Weapon child.
std::string SoldierScene(const Field& field) {
  return R"({"nodes": [{"id": "s", "name": "Soldier", "tag": "Soldier", "components": [
      {"class": "Soldier", "fields": {"health": 60)" +
         field("animator", "m") + field("imgBlood", "blood") + R"(}}],
    "children": [{"id": "m", "name": "Model", "components": [{"class": "AnimParams"}]},
      {"id": "blood", "name": "Blood"},
      {"name": "Weapon", "components": [{"class": "SwordSoldier", "fields": {"isAttacking": false)" +
         field("soldier", "s") + "}}]}]}]}";
}

struct RequiredCase {
  const char* name;
  std::string (*scene)(const Field&);
  const char* left;   // the field left out; nullptr: none (the scene loads)
  const char* owner;  // its class
};

void PrintTo(const RequiredCase& c, std::ostream* os) {
  *os << c.name;
}

class Required : public testing::TestWithParam<RequiredCase> {};

// Judges only the result of reading the scene: the builder is not committed and no frame runs, so
// the refusal has to come from the load itself.
TEST_P(Required, EmptyReferencesFailTheLoadNamingTheField) {
  const RequiredCase& c = GetParam();
  const std::string left = c.left ? c.left : "";
  // With no field left out, `left` is empty and equals none of the names the scenes pass, so every
  // reference is written. With `animator` left out, that call yields nothing while `imgBlood`
  // still yields `, "imgBlood": "blood"`.
  const Field field = [&](const char* name, const char* id) {
    return left == name ? std::string() : ", \"" + std::string(name) + "\": \"" + id + "\"";
  };
  GameWorld w;
  SceneBuilder builder(w.engine());
  std::string error;
  const bool loaded = ReadSceneText(builder, c.scene(field), "Level.json", error);
  // The complete scenes must load, which shows that the dropped field is what makes the other
  // cases fail.
  if (!c.left) {
    EXPECT_TRUE(loaded) << error;
    return;
  }
  EXPECT_FALSE(loaded);
  // For the `navMesh` case this reads "required reference Ennemi.navMesh is empty". It is searched
  // for within the error, so other text may surround it.
  const std::string expected =
      std::string("required reference ") + c.owner + "." + left + " is empty";
  EXPECT_NE(error.find(expected), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Combat, Required,
    testing::Values(RequiredCase{"WholeEnnemiLoads", EnnemiScene, nullptr, nullptr},
                    RequiredCase{"EnnemiNavMesh", EnnemiScene, "navMesh", "Ennemi"},
                    RequiredCase{"EnnemiAnimator", EnnemiScene, "animator", "Ennemi"},
                    RequiredCase{"EnnemiLifeBar", EnnemiScene, "lifeBar", "Ennemi"},
                    RequiredCase{"EnnemiImgBlood", EnnemiScene, "imgBlood", "Ennemi"},
                    RequiredCase{"SwordEnnemiEnnemi", EnnemiScene, "ennemi", "SwordEnnemi"},
                    RequiredCase{"WholeSoldierLoads", SoldierScene, nullptr, nullptr},
                    RequiredCase{"SoldierAnimator", SoldierScene, "animator", "Soldier"},
                    RequiredCase{"SoldierImgBlood", SoldierScene, "imgBlood", "Soldier"},
                    RequiredCase{"SwordSoldierSoldier", SoldierScene, "soldier", "SwordSoldier"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
