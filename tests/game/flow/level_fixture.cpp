/*
 * Builds a complete level scene as JSON text from a LevelLayout and drives it inside a test world.
 * LevelFiles puts the prefabs and icons on disk, and the Level constructor adds the scene and
 * registers it under the name "Level". A test then calls Load() and after it Arrive(), which
 * chooses the resource and terrain and swaps the home for the level. The remaining helpers look
 * nodes up by name in the running world, so they need a loaded scene. In the JSON, "id" values are
 * what component fields refer to, while "name" values are what those lookups use.
 */
#include "tests/game/flow/level_fixture.h"

#include <gtest/gtest.h>

#include "game/flow/quento_analytics.h"
#include "platform/core/random.h"
#include "platform/input/virtual_joystick.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"
#include "tests/support/scene_text.h"

namespace {

// Indexed by a terrain's position in the layout, so a third terrain needs a name here first.
const char* const kTerrainNames[] = {"Prairie", "Snow"};

// Children are named P0, P1 and so on and placed by SpawnPoint(), which keeps the scene and the
// computed coordinates in step. Zero points give a set with no children.
std::string SpawnSet(int terrain, int set, int points) {
  std::vector<std::string> children;
  for (int i = 0; i < points; ++i)
    children.push_back(R"({"name": "P)" + std::to_string(i) + R"(", "position": )" +
                       Json(SpawnPoint(terrain, set, i)) + "}");
  return R"({"name": "SpawnPoints)" + std::to_string(set) + R"(", "children": [)" + List(children) +
         "]}";
}

// A set switched off in the layout is left out entirely, unlike a set with zero points, which
// exists but is empty. Every terrain starts inactive.
std::string Terrain(int terrain, const TerrainLayout& layout) {
  std::vector<std::string> children;
  if (layout.set1) children.push_back(SpawnSet(terrain, 1, layout.points1));
  if (layout.set2) children.push_back(SpawnSet(terrain, 2, layout.points2));
  return R"({"name": ")" + std::string(kTerrainNames[terrain]) +
         R"(", "active": false, "children": [)" + List(children) + "]}";
}

// Bridge "Bridge<side><i>" with the parts its own first frame looks for, its requirement label
// "Text<side><i>" two levels below LabelPanel and its icon beside it.
std::string BridgeNode(char side, int i) {
  // For side 'L' and i = 0 this is "L0", giving the ids bridgeL0, textL0, iconL0 and soldiersL0.
  // The requirement label starts as "?", so text written by the level can be told from the initial
  // one.
  const std::string k = std::string(1, side) + std::to_string(i);
  return R"({"id": "bridge)" + k + R"(", "name": "Bridge)" + k +
         R"(", "tag": "Bridge", "components": [{"class": "Bridge", "fields": {
       "ressourceNeeded": )" +
         std::to_string(kSceneRequirement) + R"(, "textRessourceNeeded": "text)" + k +
         R"(", "textSoldierCount": "soldiers)" + k + R"("}}],
     "children": [{"name": "Bloc of ressources"}, {"name": "Blok"},
       {"name": "LabelPanel", "children": [{"name": "Row", "children": [
         {"id": "text)" +
         k + R"(", "name": "Text)" + k +
         R"(", "components": [{"class": "TextLabel", "fields": {"text": "?"}}]},
         {"id": "icon)" +
         k + R"(", "name": "Icon)" + k + R"(", "components": [{"class": "UiImage"}]}]}]},
       {"id": "soldiers)" +
         k + R"(", "name": "SoldierCount)" + k + R"(", "components": [{"class": "TextLabel"}]}]})";
}

// A requirement label that belongs to no bridge, for layouts that list more labels than bridges on
// a side.
std::string Spare(char side, int i) {
  const std::string k = std::string(1, side) + std::to_string(i);
  return R"({"id": "spare)" + k + R"(", "name": "Spare)" + k +
         R"(", "components": [{"class": "TextLabel", "fields": {"text": "?"}}]})";
}

std::string LevelScene(const LevelLayout& layout) {
  std::vector<std::string> terrains, bridges, spares, enemies;
  std::vector<std::string> left, right, textsLeft, textsRight, icons;
  for (std::size_t t = 0; t < layout.terrains.size(); ++t)
    terrains.push_back(Terrain(static_cast<int>(t), layout.terrains[t]));
  // Adds one side's bridges and fills the reference lists by index. With 3 bridges and 2 texts,
  // the third bridge keeps its label node but the label isn't listed; with 2 bridges and 3 texts,
  // the third entry points to a spare label. Icons follow the bridge count, not the text count.
  auto side = [&](char s, int count, int texts, std::vector<std::string>& refs,
                  std::vector<std::string>& textRefs) {
    for (int i = 0; i < count; ++i) {
      const std::string k = std::string(1, s) + std::to_string(i);
      bridges.push_back(BridgeNode(s, i));
      refs.push_back(Quoted("bridge" + k));
      icons.push_back(Quoted("icon" + k));
      if (i < texts) textRefs.push_back(Quoted("text" + k));
    }
    for (int i = count; i < texts; ++i) {
      spares.push_back(Spare(s, i));
      textRefs.push_back(Quoted("spare" + std::string(1, s) + std::to_string(i)));
    }
  };
  // Left must come before right: both sides append to the one icon list, so right bridge i has its
  // icon at index bridgesLeft + i.
  side('L', layout.bridgesLeft, layout.textsLeft, left, textsLeft);
  side('R', layout.bridgesRight, layout.textsRight, right, textsRight);
  // Bare nodes with a name and a tag but no component, so nothing on them reports a death; tests
  // make that call themselves.
  for (int i = 0; i < layout.enemies; ++i)
    enemies.push_back(R"({"name": "Ennemi)" + std::to_string(i) + R"(", "tag": "Ennemi"})");
  // Panel and button start hidden, with scales other than 1, so a bounce that ended at 1 instead
  // of the node's own scale would be caught.
  std::vector<std::string> hud = {
      R"({"id": "joystick", "name": "Joystick", "components": [{"class": "VirtualJoystick"}]})",
      R"({"id": "panel", "name": "LevelComplete", "active": false, "scale": [2, 2, 2]})",
      R"({"id": "next", "name": "BtnNext", "active": false, "scale": [1.5, 1.5, 1.5]})"};
  hud.insert(hud.end(), spares.begin(), spares.end());
  // The comma is added only when there are extra fields; with none, the object must end right
  // after "animator" to stay valid JSON.
  const std::string controllerFields =
      layout.controllerFields.empty() ? "" : ", " + layout.controllerFields;
  // The "levels" branch starts inactive, which lets Arrive() set up the manager before the level
  // begins. PlayerMovement is always on the player, but the controller refers to it only if
  // controllerFields says so.
  return R"({"nodes": [
  {"name": "Managers", "components": [
    {"class": "RessourceManager", "fields": {
      "ressources": [{"icon": "Sprites/BrokenBrick"}, {"icon": "Sprites/Brick"},
                     {"icon": "Sprites/Stone"}, {"icon": "Sprites/IronOre"}, {"icon": "Sprites/Iron"}],
      "sourcesPoints": ["Prefabs/Sources/Pile", "", "", "Prefabs/Sources/Stone"]}},
    {"class": "QuentoAnalytics"}]},
  {"name": "HUD", "layer": "UI", "children": [)" +
         List(hud) + R"(]},
  {"id": "player", "name": "Player", "tag": "Player", "position": [14, 0, 0], "components": [
    {"class": "PlayerController", "fields": {"animator": "model")" +
         controllerFields + R"(}},
    {"class": "PlayerMovement", "fields": {"variableJoystick": "joystick", "speed": 6}},
    {"class": "PlayerData", "fields": {"maxLife": 100, "life": 100}}],
   "children": [
    {"id": "model", "name": "Model", "components": [{"class": "AnimParams"}]},
    {"id": "bag", "name": "Bag", "components": [
      {"class": "PlayerBag", "enabled": false, "fields": {"playerData": "player"}}]}]},
  {"name": "home"},
  {"name": "levels", "active": false, "children": [
    {"name": "LevelManager", "components": [{"class": "LevelManager", "fields": {
      "nbRessourcesToSpawn": )" +
         std::to_string(layout.pairs) + R"(, "terrains": "terrains",
      "bridgeLeft": [)" +
         List(left) + R"(], "bridgeRight": [)" + List(right) + R"(], "playerBag": "bag",
      "iconRessourcesNeeded": [)" +
         List(icons) + R"(],
      "textRessourceLeftBridges": [)" +
         List(textsLeft) + R"(], "textRessourceRightBridges": [)" + List(textsRight) + R"(],
      "ennemis": "ennemis", "lvlCompUI": "panel", "btnNext": "next"}}]},
    {"id": "terrains", "name": "terrains", "children": [)" +
         List(terrains) + R"(]},
    {"name": "Bridges", "children": [)" +
         List(bridges) + R"(]},
    {"id": "ennemis", "name": "ennemis", "children": [)" +
         List(enemies) + R"(]}]}
]})";
}

}  // namespace

// Points run along x in steps of 2, set 1 on the negative z side and set 2 on the positive, with
// each terrain 4 further out. Terrain 0, set 1, i = 2 gives (5, 0, -4); terrain 1, set 2, i = 0
// gives (1, 0, 8). No two points coincide.
Vec3 SpawnPoint(int terrain, int set, int i) {
  const float z = 4.0f + 4.0f * static_cast<float>(terrain);
  return {1.0f + 2.0f * static_cast<float>(i), 0.0f, set == 1 ? -z : z};
}

// The root names "Pile" and "Stone" are what Sources() searches for, so renaming them here would
// empty its result. The icon files have no content; Icon() looks only at a sprite's path.
LevelFiles::LevelFiles() {
  Write(
      "assets/Prefabs/Sources/Pile.json",
      R"({"root": {"name": "Pile", "tag": "Ressource", "components": [{"class": "RessourceToFarm", "fields": {"ressourceType": "BROKEN_BRICK"}}]}})");
  Write(
      "assets/Prefabs/Sources/Stone.json",
      R"({"root": {"name": "Stone", "tag": "Ressource", "components": [{"class": "RessourceToFarm", "fields": {"ressourceType": "IRON_ORE"}}]}})");
  for (const char* icon : {"BrokenBrick", "Brick", "Stone", "IronOre", "Iron"})
    Write(std::string("assets/Sprites/") + icon + ".png", "");
}

// Const because it changes the directory on disk and not the object, which lets Level write its
// scene through a pointer to const.
void LevelFiles::Write(const std::string& relative, const std::string& text) const {
  WriteBytes(dir_.Path() / relative, text);
}

// The world is built from the member files, not from the parameter, which is empty after the move.
// Members initialise in declaration order, so files must stay declared before world.
Level::Level(const LevelLayout& layout, std::shared_ptr<const LevelFiles> levelFiles)
    : files(std::move(levelFiles)), world(files->Assets(), true, files->Store()) {
  // Runs sharing one LevelFiles overwrite the same scene file, so each Level has its own layout in
  // place before Load().
  files->Write("assets/Scenes/Level.json", LevelScene(layout));
  world.engine().SetBuildList({{.name = "Level", .file = "Scenes/Level", .build = {}}});
}

// The extra step gives the loaded scene its first frame before a test touches it.
void Level::Load() {
  world.Load("Level");
  world.Step();
}

// The order matters: type and terrain are set while "levels" is still inactive, and the seed is
// fixed before activation, so the level starts with the intended choice and draws the same random
// numbers on every run. The final step lets the activated nodes run a frame.
void Level::Arrive(RessourceType type, LevelType levelType, bool reportStart) {
  LevelManager& manager = Manager();
  manager.ressourceType = type;
  manager.levelType = levelType;
  Random::Seed(kLevelSeed);
  Node("home").SetActive(false);
  Node("levels").SetActive(true);
  if (reportStart)
    if (QuentoAnalytics* analytics = QuentoAnalytics::Instance()) analytics->AnalyseStart();
  world.Step();
}

LevelManager& Level::Manager() {
  return *Node("LevelManager").GetComponent<LevelManager>();
}

// Looks at root nodes only and tells sources from the rest of the scene by their prefab root
// names.
std::vector<SceneNode*> Level::Sources() {
  std::vector<SceneNode*> out;
  for (const auto& root : world.engine().Roots())
    if (root->Name() == "Pile" || root->Name() == "Stone") out.push_back(root.get());
  return out;
}

// The name must exist, as the result is a reference. EXPECT is used because GoogleTest's fatal
// assertions work only in functions returning void.
SceneNode& Level::Node(const std::string& name) {
  SceneNode* node = world.engine().FindNode(name);
  EXPECT_NE(node, nullptr) << "no node " << name;
  return *node;
}

std::string Level::Text(const std::string& name) {
  return Node(name).GetComponent<TextLabel>()->text;
}

Bridge& Level::BridgeNamed(const std::string& name) {
  return *Node(name).GetComponent<Bridge>();
}

std::string Level::Icon(const std::string& name) {
  return Node(name).GetComponent<UiImage>()->sprite.Path();
}

void Level::Push(Vec2 stick) {
  Node("Joystick").GetComponent<VirtualJoystick>()->SetInput(stick);
}
