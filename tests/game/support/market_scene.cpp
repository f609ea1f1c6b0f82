#include "tests/game/support/market_scene.h"

#include <gtest/gtest.h>

#include <random>
#include <utility>

#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "tests/platform/ui/ui_press.h"
#include "tests/support/scene_text.h"
#include "tests/support/test_world.h"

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

std::string BoxTrigger(Vec3 size, Vec3 centre) {
  return R"({"class": "BoxCollider", "fields": {"size": )" + Json(size) + R"(, "center": )" +
         Json(centre) + R"(, "isTrigger": true}})";
}

// A building of the chain: Foundation (holding the slots), Model, Title, Poof and its zone.
std::string BuildingNode(const std::string& name, int index, const char* type, Vec3 at,
                         const char* need, int needed) {
  const std::string id = "building" + std::to_string(index);
  const std::string shown = index == 0 ? "true" : "false";
  return R"({"id": ")" + id + R"(", "name": ")" + name + R"(", "position": )" + Json(at) +
         R"(, "components": [{"class": "Building", "fields": {
      "buildingIndex": )" +
         std::to_string(index) + R"(, "buildingType": ")" + type + R"(", "buildingName": ")" +
         name + R"(", "textTitleBuilding": ")" + id + R"(Title", "ressourcesNeededs": [
        {"idRessource": ")" +
         need + R"(", "quantityNeeded": )" + std::to_string(needed) + R"(}],
      "goFoundation": ")" +
         id + R"(Foundation", "goBuilding": ")" + id + R"(Model", "particlePoof": ")" + id +
         R"(Poof", "templateUIItem": "Prefabs/UI/Slot", "contentLayout": ")" + id +
         R"(Slots"}}],
    "children": [
      {"id": ")" +
         id + R"(Foundation", "name": ")" + name + R"(Foundation", "active": )" + shown +
         R"(, "children": [{"id": ")" + id + R"(Slots", "name": ")" + name + R"(Slots"}]},
      {"id": ")" +
         id + R"(Model", "name": ")" + name + R"(Model", "active": false},
      {"id": ")" +
         id + R"(Title", "name": ")" + name + R"(Title", "active": )" + shown +
         R"(, "components": [{"class": "TextLabel"}]},
      {"id": ")" +
         id + R"(Poof", "name": ")" + name + R"(Poof", "components": [{"class": "ParticleEffect"}]},
      {"name": ")" +
         name + R"(Zone", "tag": "Building", "components": [)" + BoxTrigger({3, 2, 3}, {4, 1, 0}) +
         "]}]}";
}

// The parts of the scene that only a trip needs (MarketSceneOptions::zones).
struct Zones {
  std::string managers, home, levels, controllerFields;
};

Zones TripZones() {
  Zones z;
  const char* const pieces[] = {"BrokenBrick", "Brick", "Stone", "IronOre", "Iron"};
  z.managers = R"(,
      {"class": "RessourceManager", "fields": {"ressources": [)" +
               List(5,
                    [&](int i) {
                      return std::string(R"({"name": ")") + pieces[i] +
                             R"(", "templateObject": "Prefabs/Pieces/)" + pieces[i] + "\"}";
                    }) +
               R"(],
        "sourcesPoints": ["Prefabs/Sources/Pile", "", "", "Prefabs/Sources/Stone"]}},
      {"class": "BuildingManager", "fields": {
        "buildings": ["building0", "building1", "building2", "building3"], "portalIron": "portalIron"}})";
  z.home = "," + BuildingNode("Castle", 0, "CASTLE", {-8, 0, -9}, "BROKEN_BRICK", 60) + "," +
           BuildingNode("BrickWorkshop", 1, "BRICK_WORKSHOP", {-8, 0, -3}, "BROKEN_BRICK", 150) +
           "," + BuildingNode("IronWorkshop", 2, "IRON_WORKSHOP", {-8, 0, 3}, "BRICK", 40) + "," +
           BuildingNode("Forge", 3, "FORGE", {-8, 0, 9}, "IRON", 30);
  z.levels = R"(,
      {"id": "bridge", "name": "BridgeL", "tag": "Bridge", "position": [-3, 0, -6], "components": [
        {"class": "Bridge", "fields": {"ressourceNeeded": 20, "textRessourceNeeded": "bridgeNeeded",
          "textSoldierCount": "bridgeSoldiers"}},
        )" + BoxTrigger({3, 2, 3}, {4.5f, 1, 0}) +
             R"(],
       "children": [{"name": "Bloc of ressources"}, {"name": "Blok"},
         {"name": "LabelPanel", "children": [{"name": "Row", "children": [
           {"id": "bridgeNeeded", "name": "BridgeNeeded", "components": [
             {"class": "TextLabel", "fields": {"text": "20"}}]}]}]},
         {"id": "bridgeSoldiers", "name": "BridgeSoldiers", "components": [{"class": "TextLabel"}]}]},
      {"name": "EndZone", "tag": "EndZone", "position": [10, 0, 4], "components": [)" +
             BoxTrigger({2, 2, 2}, {0, 1, 0}) + "]}";
  z.controllerFields =
      R"(, "templateLog": "Prefabs/Pieces/Log", "templateBrick": "Prefabs/Pieces/Brick",
        "templateParticleFog": "Prefabs/FX/Fog", "templateLogToDrop": "Prefabs/Pieces/Log",
        "portalBrick": "portalBrick", "portalIron": "portalIron", "posStart": "player")";
  return z;
}

}  // namespace

std::string PieceJson(const std::string& name, const std::string& type, Vec3 at, int colliders) {
  return R"({"name": ")" + name + R"(", "tag": "RessourceToPick", "position": )" + Json(at) +
         R"(, "components": [{"class": "RessourceToPick", "fields": {"ressourceType": )" + type +
         "}}, " +
         List(colliders,
              [](int i) {
                return BoxTrigger({0.3f, 0.3f, 0.3f}, {0, 0.15f + 0.1f * static_cast<float>(i), 0});
              }) +
         "]}";
}

std::string MarketSceneText(const MarketSceneOptions& options) {
  std::string counts, countRefs;
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i);
    counts += R"({"id": "count)" + n + R"(", "name": "Count)" + n +
              R"(", "components": [{"class": "TextLabel", "fields": {"text": "untouched"}}]},)";
    countRefs += std::string(i ? ", " : "") + "\"count" + n + "\"";
  }
  const Zones zones = options.zones ? TripZones() : Zones{};
  auto stack = [](int t) {
    const int visuals = t == 0 || t == 3 ? 5 : 0;
    return R"({"name": "Stack)" + std::to_string(t) + R"(", "children": [)" +
           List(visuals,
                [t](int i) {
                  return R"({"name": "Visual)" + std::to_string(t) + "." + std::to_string(i) +
                         R"(", "active": false})";
                }) +
           "]}";
  };
  const std::string lockGroup =
      options.portalLock ? R"([{"name": "Base"}, {"name": "Lock"}])" : R"([{"name": "Base"}])";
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
         zones.managers + R"(]},
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 14, -10],
     "components": [{"class": "Camera", "fields": {"fieldOfView": 60}}]},
    {"id": "player", "name": "Player", "tag": "Player", "position": [14, 0, 0], "components": [
      {"class": "PlayerController", "fields": {"playerBag": "bag", "animator": "model", "home": "home",
        "levels": "levels", "levelManager": "levelManager", "playerMovement": "player")" +
         zones.controllerFields + R"(}},
      {"class": "PlayerData", "fields": {"maxLife": 100, "life": 100, "lifeBar": "lifeBar"}},
      {"class": "CapsuleCollider", "fields": {"radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}},
      {"class": "Rigidbody", "fields": {"isKinematic": true}},
      {"class": "NavAgent", "enabled": false},
      {"class": "PlayerMovement", "fields": {"variableJoystick": "joystick", "speed": 6}})" +
         (options.playerComponents.empty() ? "" : ", " + options.playerComponents) + R"(],
     "children": [
       {"id": "model", "name": "Model", "components": [{"class": "AnimParams"}]},
       {"id": "bag", "name": "Bag", "components": [
         {"class": "PlayerBag", "enabled": false, "fields": {"playerData": "player"}}],
        "children": [)" +
         List(5, stack) + R"(]}]},
    {"id": "home", "name": "Home", "children": [
      {"id": "portalBrick", "name": "PortalBrick", "tag": "PortalBrick", "position": [10, 0, -8],
       "components": [)" +
         BoxTrigger({2, 2.5f, 2}, {0, 1.25f, 0}) + R"(]},
      {"id": "portalIron", "name": "PortalIron", "tag": "PortailIronLock", "position": [10, 0, 8],
       "components": [)" +
         BoxTrigger({2, 2.5f, 2}, {0, 1.25f, 0}) + R"(], "children": [
        {"name": "Ring"}, {"name": "LockGroup", "children": )" +
         lockGroup + "}]}" + zones.home + R"(]},
    {"id": "levels", "name": "Levels", "active": false, "children": [
      {"id": "levelManager", "name": "LevelManager", "components": [{"class": "LevelManager", "fields": {
        "terrains": "terrains", "playerBag": "bag", "ennemis": "ennemis", "lvlCompUI": "levelComplete",
        "btnNext": "next"}}]},
      {"id": "terrains", "name": "Terrains", "children": [
        {"name": "Prairie", "active": false, "children": [{"name": "SpawnPoints1"}, {"name": "SpawnPoints2"}]},
        {"name": "Neige", "active": false, "children": [{"name": "SpawnPoints1"}, {"name": "SpawnPoints2"}]}]},
      {"id": "ennemis", "name": "Ennemis"},
      {"id": "levelComplete", "name": "LevelComplete", "active": false})" +
         zones.levels + R"(]},
    {"id": "hud", "name": "HUD", "children": [)" +
         counts +
         R"({"id": "joystick", "name": "Joystick", "components": [{"class": "VirtualJoystick"}]},
      {"id": "lifeBar", "name": "LifeBar", "components": [
      {"class": "UiImage", "fields": {"fillAmount": 1}}]},)" +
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
         R"(,
      {"id": "next", "name": "BtnNext", "active": false, "components": [)" +
         Rect(0, 0, 200, 80) + R"(,
        {"class": "UiButton", "fields": {"target": "player", "operation": "PlayerController.TeleportToHome"}}]}]})" +
         (options.roots.empty() ? "" : ", " + options.roots) + "]}";
}

MarketScene::MarketScene(GameWorld& world, const MarketSceneOptions& options) : world_(world) {
  SceneBuilder builder(world.engine());
  std::string error;
  EXPECT_TRUE(ReadSceneText(builder, MarketSceneText(options), "market fixture", error)) << error;
  builder.Commit();
  world.Step();
}

MarketScene::MarketScene(GameWorld& world, const char* name) : world_(world) {
  world.Load(name);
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

namespace {

// Mesh and one box trigger: what the resource table accepts as a flight piece.
std::string FlightPiece(const char* name) {
  return std::string(R"({"root": {"name": ")") + name + R"(", "components": [
    {"class": "MeshRenderer", "fields": {"mesh": "box", "size": [0.3, 0.3, 0.3]}},
    )" + BoxTrigger({0.3f, 0.3f, 0.3f}, {0, 0, 0}) +
         "]}}";
}

MarketSceneOptions WithZones(MarketSceneOptions options) {
  options.zones = true;
  return options;
}

}  // namespace

MarketAssets::MarketAssets(const std::string& sceneText) {
  std::random_device rd;
  dir_ = std::filesystem::temp_directory_path() /
         ("bricklands-market-" + std::to_string(rd()) + std::to_string(rd()));
  WriteBytes(dir_ / "Scenes/Game.json", sceneText);
  WriteBytes(dir_ / "Prefabs/UI/EarnText.json", R"({"root": {"name": "EarnText", "components": [
    {"class": "UiRect", "fields": {"size": [160, 60]}}, {"class": "TextLabel", "fields": {"text": "+1"}}]}})");
  WriteBytes(dir_ / "Prefabs/UI/Slot.json", R"({"root": {"id": "slot", "name": "Slot",
    "components": [{"class": "SlotUI", "fields": {"ressourceCountTxt": "count", "icon": "icon"}}],
    "children": [{"id": "count", "name": "Count", "components": [{"class": "TextLabel"}]},
                 {"id": "icon", "name": "Icon", "components": [{"class": "UiImage"}]}]}})");
  for (const char* piece : {"BrokenBrick", "Brick", "Stone", "IronOre", "Iron"})
    WriteBytes(dir_ / "Prefabs/Pieces" / (std::string(piece) + ".json"), FlightPiece(piece));
  WriteBytes(dir_ / "Prefabs/Pieces/Log.json", R"({"root": {"name": "Log", "components": [
    {"class": "BoxCollider", "fields": {"size": [0.3, 0.3, 1]}}, {"class": "Rigidbody"}]}})");
  for (const auto& [source, type] :
       {std::pair{"Pile", "BROKEN_BRICK"}, std::pair{"Stone", "IRON_ORE"}})
    WriteBytes(
        dir_ / "Prefabs/Sources" / (std::string(source) + ".json"),
        std::string(R"({"root": {"name": ")") + source +
            R"(", "tag": "Ressource", "components": [{"class": "RessourceToFarm", "fields": {"ressourceType": ")" +
            type + R"("}}]}})");
  WriteBytes(dir_ / "Prefabs/FX/Fog.json", R"({"root": {"name": "Fog", "components": [
    {"class": "ParticleEffect", "fields": {"effect": "fog", "duration": 1}}]}})");
}

MarketAssets::~MarketAssets() {
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

MarketGame::MarketGame(MarketSceneOptions options)
    : assets(MarketSceneText(WithZones(std::move(options)))), world(assets.Dir()) {
  world.engine().SetBuildList({{.name = "Game", .file = "Scenes/Game", .build = {}}});
}

void MarketGame::Load() {
  scene.emplace(world, "Game");
}
