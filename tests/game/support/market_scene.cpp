#include "tests/game/support/market_scene.h"

#include <gtest/gtest.h>

#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "tests/platform/ui/ui_press.h"

namespace {

// A node with a rectangle at `x`, `y` from its parent's centre.
std::string Rect(int x, int y, int w, int h) {
  return R"({"class": "UiRect", "fields": {"anchoredPosition": [)" + std::to_string(x) + ", " +
         std::to_string(y) + R"(], "size": [)" + std::to_string(w) + ", " + std::to_string(h) +
         "]}}";
}

std::string Label(const char* id, const char* name, int x, int y, const char* text = "") {
  return std::string(R"({"id": ")") + id + R"(", "name": ")" + name + R"(", "components": [)" +
         Rect(x, y, 100, 60) + R"(, {"class": "TextLabel", "fields": {"text": ")" + text +
         R"("}}]})";
}

std::string Button(const char* name, const char* operation, const char* argument = nullptr) {
  std::string fields =
      std::string(R"("target": "managers", "operation": "UIManager.)") + operation + "\"";
  if (argument) fields += std::string(R"(, "argument": ")") + argument + "\"";
  return std::string(R"({"name": ")") + name + R"(", "components": [)" + Rect(0, -60, 200, 60) +
         R"(, {"class": "UiButton", "fields": {)" + fields + "}}]}";
}

std::string Panel(const char* id, const char* name, int x, const std::string& children) {
  return std::string(R"({"id": ")") + id + R"(", "name": ")" + name +
         R"(", "active": false, "components": [)" + Rect(x, 150, 280, 200) + R"(], "children": [)" +
         children + "]}";
}

}  // namespace

std::string MarketSceneText(const MarketSceneOptions& options) {
  std::string counts, countRefs;
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i);
    counts += R"({"id": "count)" + n + R"(", "name": "Count)" + n +
              R"(", "components": [{"class": "TextLabel", "fields": {"text": "untouched"}}]},)";
    countRefs += std::string(i ? ", " : "") + "\"count" + n + "\"";
  }
  const std::string lockGroup =
      options.portalLock ? R"([{"name": "Base"}, {"name": "Lock"}])" : R"([{"name": "Base"}])";
  std::string chainManagers, list, buildings;
  for (std::size_t k = 0; k < options.buildings.size(); ++k) {
    list += std::string(k ? ", " : "") + "\"b" + std::to_string(k) + "\"";
    buildings += ",\n" + BuildingNode(options.buildings[k], k);
  }
  if (!options.buildings.empty())
    chainManagers = ",\n" + RessourceCatalogue() +
                    R"(, {"class": "BuildingManager", "fields": {"buildings": [)" + list +
                    R"(], "portalIron": "portalIron"}})";
  return R"({"nodes": [
    {"id": "managers", "name": "Managers", "components": [
      {"class": "UIManager", "fields": {
        "canvas": "hud", "textRessourcesCount": [)" +
         countRefs + R"(],
        "templateTextLogEarn": "Prefabs/UI/EarnText", "playerData": "player",
        "uiMarketBricks": "marketBricks", "uiMarketIronOre": "marketIronOre",
        "uiMarketPortal": "marketPortal", "uiMarketCastle": "marketCastle",
        "marketBrickAmount": "brickAmount", "marketIronOreAmount": "ironOreAmount",
        "textAdditionerActual": "additionerActual", "textAdditionerNext": "additionerNext"}},
      {"class": "PlayerInventory"},
      {"class": "QuentoAnalytics"})" +
         chainManagers + R"(]},
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 14, -10],
     "components": [{"class": "Camera", "fields": {"fieldOfView": 60}}]},
    {"id": "player", "name": "Player", "tag": "Player", "components": [
      {"class": "PlayerController", "fields": {"playerBag": "bag", "home": "home", "levels": "levels",
        "levelManager": "levelManager"}},
      {"class": "PlayerData", "fields": {"maxLife": 100, "life": 100}},
      {"class": "CapsuleCollider", "fields": {"radius": 0.4, "height": 1.8}},
      {"class": "NavAgent", "enabled": false}],
     "children": [{"id": "bag", "name": "Bag", "components": [
       {"class": "PlayerBag", "enabled": false, "fields": {"playerData": "player"}}]}]},
    {"id": "home", "name": "Home", "children": [
      {"id": "portalIron", "name": "PortalIron", "tag": "PortailIronLock", "children": [
        {"name": "Ring"}, {"name": "LockGroup", "children": )" +
         lockGroup + R"(}]}]},
    {"id": "levels", "name": "Levels", "active": false, "children": [
      {"id": "levelManager", "name": "LevelManager", "components": [{"class": "LevelManager", "fields": {
        "terrains": "terrains", "playerBag": "bag", "ennemis": "ennemis", "lvlCompUI": "levelComplete",
        "btnNext": "next"}}]},
      {"id": "terrains", "name": "Terrains", "children": [
        {"name": "Prairie", "active": false, "children": [{"name": "SpawnPoints1"}, {"name": "SpawnPoints2"}]},
        {"name": "Neige", "active": false, "children": [{"name": "SpawnPoints1"}, {"name": "SpawnPoints2"}]}]},
      {"id": "ennemis", "name": "Ennemis"},
      {"id": "levelComplete", "name": "LevelComplete", "active": false},
      {"id": "next", "name": "Next", "active": false}]},
    {"id": "hud", "name": "HUD", "children": [)" +
         counts +
         Panel(
             "marketBricks", "MarketBricks", -450,
             Label("brickAmount", "BrickAmount", 0, 30) + "," + Button("BuyBricks", "BuyBricks")) +
         "," +
         Panel(
             "marketIronOre", "MarketIronOre", -150,
             Label("ironOreAmount", "IronOreAmount", 0, 30) + "," + Button("BuyIron", "BuyIron")) +
         "," +
         Panel("marketPortal", "MarketPortal", 150,
               Label("portalPrice", "PortalPrice", 0, 30, "150 bricks") + "," +
                   Button("BuyPortal", "BuyPortalIronOre", "portalIron")) +
         "," +
         Panel("marketCastle", "MarketCastle", 450,
               Label("additionerActual", "AdditionerActual", -60, 30) + "," +
                   Label("additionerNext", "AdditionerNext", 60, 30) + "," +
                   Button("BuyBonus", "BuyBonusHarvest")) +
         "]}" + buildings + "]}";
}

MarketScene::MarketScene(GameWorld& world, const MarketSceneOptions& options) : world_(world) {
  SceneBuilder builder(world.engine());
  std::string error;
  EXPECT_TRUE(ReadSceneText(builder, MarketSceneText(options), "market fixture", error)) << error;
  builder.Commit();
  world.Step();
}

SceneNode& MarketScene::Node(const char* name) const {
  SceneNode* node = world_.engine().FindNode(name);
  EXPECT_NE(node, nullptr) << "no node " << name;
  return *node;
}

TextLabel& MarketScene::Label(const char* name) const {
  return *Node(name).GetComponent<TextLabel>();
}

int MarketScene::Quantity(std::size_t position) const {
  return inventory().ressourceItems.at(position).quantity;
}

void MarketScene::Press(const char* name) {
  QueuePress(Node(name));
  world_.Step();
}
