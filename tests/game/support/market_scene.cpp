/*
 * Assembles a whole market scene as JSON from small text helpers and wraps the loaded result for
 * tests. MarketSceneText splices the optional parts into a fixed skeleton whose nodes refer to
 * each other by id, so an id must match the fields that name it. MarketScene either builds that
 * text straight into a running world or loads a scene by name, and runs one frame after it.
 * MarketGame takes the second way: it writes the text as an asset file, lists it in the build list
 * and loads it when Load is called.
 */
#include "tests/game/support/market_scene.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "tests/platform/ui/ui_press.h"
#include "tests/support/scene_text.h"
#include "tests/support/test_world.h"

namespace {

// A node with a rectangle at `x`, `y` from its parent's centre.
std::string Rect(int x, int y, int w, int h) {
  // Yields only the UiRect component, which Label, Button and Panel put at the head of their
  // components list.
  return R"({"class": "UiRect", "fields": {"anchoredPosition": [)" + std::to_string(x) + ", " +
         std::to_string(y) + R"(], "size": [)" + std::to_string(w) + ", " + std::to_string(h) +
         "]}}";
}

std::string Label(const char* id, const char* name, int x, int y, const char* text = "") {
  // `text` is not escaped, so it must hold no quotes or backslashes.
  return std::string(R"({"id": ")") + id + R"(", "name": ")" + name + R"(", "components": [)" +
         Rect(x, y, 100, 60) + R"(, {"class": "TextLabel", "fields": {"text": ")" + text +
         R"("}}]})";
}

std::string Button(const char* name, const char* operation, const char* argument = nullptr) {
  // The target is the Managers node, which carries the UIManager. Without an argument the field is
  // left out; BuyPortal, for one, passes "portalIron", the id of the portal node.
  std::string fields =
      std::string(R"("target": "managers", "operation": "UIManager.)") + operation + "\"";
  if (argument) fields += std::string(R"(, "argument": ")") + argument + "\"";
  return std::string(R"({"name": ")") + name + R"(", "components": [)" + Rect(0, -60, 200, 60) +
         R"(, {"class": "UiButton", "fields": {)" + fields + "}}]}";
}

std::string Panel(const char* id, const char* name, int x, const std::string& children) {
  // A panel starts inactive. MarketSceneText places the panels 300 apart, and at a width of 280
  // that leaves 20 between neighbours.
  return std::string(R"({"id": ")") + id + R"(", "name": ")" + name +
         R"(", "active": false, "components": [)" + Rect(x, 150, 280, 200) + R"(], "children": [)" +
         children + "]}";
}

// The parts of the scene that only a trip needs (MarketSceneOptions::zones).
struct Zones {
  // Both strings start with a comma when filled, because they follow existing entries. Left empty,
  // they add nothing to the scene.
  std::string levels, controllerFields;
};

// The chain of the home base as the game scene holds it, with the delivery zones 3 units apart.
std::vector<BuildingSpec> HomeBuildings() {
  // The buildings stand 6 apart in z and their zones are 3 deep: the first covers z from -10.5 to
  // -7.5 and the second from -4.5 to -1.5, which leaves the 3 units between them. Moving a
  // building or resizing the zone in BuildingNode changes that gap.
  return {{.index = 0,
           .needs = {{Quoted("BROKEN_BRICK"), 60}},
           .type = Quoted("CASTLE"),
           .at = {-8, 0, -9}},
          {.index = 1,
           .needs = {{Quoted("BROKEN_BRICK"), 150}},
           .type = Quoted("BRICK_WORKSHOP"),
           .at = {-8, 0, -3}},
          {.index = 2,
           .needs = {{Quoted("BRICK"), 40}},
           .type = Quoted("IRON_WORKSHOP"),
           .at = {-8, 0, 3}},
          {.index = 3, .needs = {{Quoted("IRON"), 30}}, .type = Quoted("FORGE"), .at = {-8, 0, 9}}};
}

Zones TripZones() {
  Zones z;
  // The bridge's trigger covers x from 0 to 3, clear of the home building zones, which end at x =
  // -2.5. The label's starting text repeats ressourceNeeded, so change both together.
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
  // The templates named here must exist in the asset folder; the Log and Fog ones are written by
  // the MarketGame constructor. The portals and the player are named by the ids they have in
  // MarketSceneText.
  z.controllerFields =
      R"(, "templateLog": "Prefabs/Pieces/Log", "templateBrick": "Prefabs/Pieces/Brick",
        "templateParticleFog": "Prefabs/FX/Fog", "templateLogToDrop": "Prefabs/Pieces/Log",
        "portalBrick": "portalBrick", "portalIron": "portalIron", "posStart": "player")";
  return z;
}

}  // namespace

// `type` is a raw JSON value, so a name must come with its quotes. The comma ahead of the collider
// list is written whatever the count, so `colliders` should be at least 1.
std::string PieceJson(const std::string& name, const std::string& type, Vec3 at, int colliders) {
  return R"({"name": ")" + name + R"(", "tag": "RessourceToPick", "position": )" + Json(at) +
         R"(, "components": [{"class": "RessourceToPick", "fields": {"ressourceType": )" + type +
         "}}, " +
         List(colliders,
              [](int i) {
                // Each further box sits 0.1 higher, at 0.15, 0.25 and so on; being 0.3 high,
                // neighbouring boxes overlap.
                return BoxTrigger({0.3f, 0.3f, 0.3f}, {0, 0.15f + 0.1f * static_cast<float>(i), 0});
              }) +
         "]}";
}

// Prepares the variable parts first and then joins them into the skeleton. `playerComponents` and
// `roots` get their leading comma here, so callers pass them without one.
std::string MarketSceneText(const MarketSceneOptions& options) {
  std::string counts, countRefs;
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i);
    // The trailing comma is right for the last entry too, since the joystick node follows the
    // counts in the HUD. A label that still reads "untouched" has not been given another text
    // since loading.
    counts += R"({"id": "count)" + n + R"(", "name": "Count)" + n +
              R"(", "components": [{"class": "TextLabel", "fields": {"text": "untouched"}}]},)";
    countRefs += std::string(i ? ", " : "") + "\"count" + n + "\"";
  }
  const Zones zones = options.zones ? TripZones() : Zones{};
  auto stack = [](int t) {
    // Stacks 0 and 3 get five inactive visuals, named "Visual0.0" to "Visual0.4" and "Visual3.0"
    // to "Visual3.4"; the other stacks have no children.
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
  // Buildings given by the caller win. The home chain steps in only when there are none and zones
  // are asked for; with neither, the chain stays empty.
  const std::vector<BuildingSpec> chain =
      options.buildings.empty() && options.zones ? HomeBuildings() : options.buildings;
  std::string chainManagers, list, buildings;
  for (std::size_t k = 0; k < chain.size(); ++k) {
    // The ids listed for the BuildingManager must be those BuildingNode makes from the same `k`:
    // "b0", "b1" and onwards. The nodes themselves each start with a comma because they follow
    // PortalIron among the children of Home.
    list += std::string(k ? ", " : "") + "\"b" + std::to_string(k) + "\"";
    buildings += ",\n" + BuildingNode(chain[k], k);
  }
  // Without a chain the scene has neither a RessourceManager nor a BuildingManager. Otherwise both
  // join the components of Managers, after QuentoAnalytics.
  if (!chain.empty())
    chainManagers = ",\n" + RessourceCatalogue() +
                    R"(, {"class": "BuildingManager", "fields": {"buildings": [)" + list +
                    R"(], "portalIron": "portalIron"}})";
  // The player starts at x = 14, outside the portal triggers, which reach from x = 9 to 11, so no
  // portal is entered by the mere start of the scene. Levels and the market panels begin inactive,
  // and PlayerBag and NavAgent begin disabled.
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
         lockGroup + "}]}" + buildings + R"(]},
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

// Builds the scene without an asset file or a build list entry. The checks are EXPECT and not
// ASSERT because a constructor cannot use the fatal kind, which returns from the function. The
// closing step runs the first frame before the test looks at anything.
MarketScene::MarketScene(GameWorld& world, const MarketSceneOptions& options) : world_(world) {
  SceneBuilder builder(world.engine());
  std::string error;
  EXPECT_TRUE(ReadSceneText(builder, MarketSceneText(options), "market fixture", error)) << error;
  builder.Commit();
  world.Step();
}

// `name` must be in the world's build list; a failed load is reported by GameWorld::Load.
MarketScene::MarketScene(GameWorld& world, const char* name) : world_(world) {
  world.Load(name);
  world.Step();
}

// Looks up by node name, not by id: "BrickAmount" finds the label whose id is "brickAmount". The
// name must exist in the scene, as the result is a reference; the check prints the name that was
// not found.
SceneNode& MarketScene::Node(const char* name) const {
  SceneNode* node = world_.engine().FindNode(name);
  EXPECT_NE(node, nullptr) << "no node " << name;
  return *node;
}

// The named node must carry a TextLabel, since the component is dereferenced directly.
TextLabel& MarketScene::Label(const char* name) const {
  return *Node(name).GetComponent<TextLabel>();
}

int MarketScene::Quantity(std::size_t position) const {
  return inventory().ressourceItems.at(position).quantity;
}

// The frame has to follow the queued press, so that the caller can read the outcome as soon as
// this returns.
void MarketScene::Press(const char* name) {
  QueuePress(Node(name));
  world_.Step();
}

namespace {

// Works on its own copy and overrides whatever the caller chose for zones, so a MarketGame with no
// buildings of its own gets the home chain.
MarketSceneOptions WithZones(MarketSceneOptions options) {
  options.zones = true;
  return options;
}

}  // namespace

// `assets` must be constructed before `world`, which reads its folder here; for members, the order
// of declaration decides that. The files and the build list are ready when the constructor ends,
// but no scene is loaded yet, so a test can still write assets or prepare the world.
MarketGame::MarketGame(MarketSceneOptions options) : world(assets.dir) {
  assets.Write("Scenes/Game.json", MarketSceneText(WithZones(std::move(options))));
  assets.Write("Prefabs/Pieces/Log.json", R"({"root": {"name": "Log", "components": [
    {"class": "BoxCollider", "fields": {"size": [0.3, 0.3, 1]}}, {"class": "Rigidbody"}]}})");
  assets.Write("Prefabs/FX/Fog.json", R"({"root": {"name": "Fog", "components": [
    {"class": "ParticleEffect", "fields": {"effect": "fog", "duration": 1}}]}})");
  // The entry names the file without its extension, although it was written as Scenes/Game.json.
  // Its name must stay the one Load passes on.
  world.engine().SetBuildList({{.name = "Game", .file = "Scenes/Game", .build = {}}});
}

void MarketGame::Load() {
  // Calling this again loads the scene anew and replaces the earlier MarketScene, so references to
  // the old one must not be kept.
  scene.emplace(world, "Game");
}
