/*
 * Composes the JSON of buildings and of their resource catalogue by joining strings, and fills a
 * temporary folder with the assets that this text names. kTypes ties the two sides together: the
 * catalogue derives its icon and piece paths from it, and HomeAssets writes files under the same
 * names. Values are spliced in unescaped, so they must already be valid inside JSON.
 */
#include "tests/game/support/building_chain.h"

#include <random>

#include "tests/support/scene_text.h"
#include "tests/support/test_world.h"

namespace {

// The SlotUI fields hold the ids of the two children, so an id and the field that names it must
// change together.
constexpr const char* kSlot = R"({"root": {"id": "slot", "name": "Slot",
  "components": [{"class": "SlotUI", "fields": {"ressourceCountTxt": "count", "icon": "icon"}}],
  "children": [{"id": "count", "name": "Count", "components": [{"class": "TextLabel"}]},
               {"id": "icon", "name": "Icon", "components": [{"class": "UiImage"}]}]}})";
constexpr const char* kSlotWithoutScript = R"({"root": {"name": "Slot"}})";
constexpr const char* kEarnText = R"({"root": {"name": "EarnText", "components": [
  {"class": "UiRect", "fields": {"size": [160, 60]}}, {"class": "TextLabel"}]}})";
// The five catalogue entries, by type number: their icons and flight pieces are named after them.
constexpr const char* kTypes[] = {"BrokenBrick", "Brick", "Stone", "IronOre", "Iron"};

// A piece that flies into a zone: what the resource table accepts (a mesh, one box trigger).
std::string FlightPiece(const char* name) {
  return std::string(R"({"root": {"name": ")") + name + R"(", "components": [
    {"class": "MeshRenderer", "fields": {"mesh": "box", "size": [0.3, 0.3, 0.3]}}, )" +
         BoxTrigger({0.3f, 0.3f, 0.3f}, {0, 0, 0}) + "]}}";
}

// A farmable source of `type`, as the sword finds it.
std::string Source(const char* name, const char* type) {
  // The quotes around `type` are added here, whereas Need::type brings its own.
  return std::string(R"({"root": {"name": ")") + name +
         R"(", "tag": "Ressource", "components": [{"class": "RessourceToFarm", "fields": {"ressourceType": ")" +
         type + R"("}}]}})";
}

}  // namespace

// Ids and names come from the place `k`, but buildingIndex comes from the spec, so the two may
// differ. Child ids start with the building's own id, which keeps several buildings in one scene
// apart: for k = 1, goFoundation is "b1foundation", the id of that building's Foundation child.
std::string BuildingNode(const BuildingSpec& b, std::size_t k) {
  const std::string id = "b" + std::to_string(k);
  const std::string shown = k == 0 ? "true" : "false";  // the scene shows the first foundation
  std::string needs;
  // A comma goes before each entry but the first. The type is spliced in raw, so Quoted("BRICK")
  // with the default amounts gives {"idRessource": "BRICK", "quantityNeeded": 3, "actualQuantity":
  // 0}.
  for (const Need& n : b.needs)
    needs += std::string(needs.empty() ? "" : ", ") + R"({"idRessource": )" + n.type +
             R"(, "quantityNeeded": )" + std::to_string(n.needed) + R"(, "actualQuantity": )" +
             std::to_string(n.actual) + "}";
  return R"({"id": ")" + id + R"(", "name": "Building)" + std::to_string(k) + R"(", "position": )" +
         Json(b.at) + R"(, "components": [{"class": "Building", "fields": {
      "buildingIndex": )" +
         std::to_string(b.index) + R"(, "buildingType": )" + b.type + R"(, "buildingName": "Name)" +
         std::to_string(k) + R"(",
      "textTitleBuilding": ")" +
         id + R"(title", "ressourcesNeededs": [)" + needs + R"(],
      "goFoundation": ")" +
         id + R"(foundation", "goBuilding": ")" + id + R"(model", "particlePoof": ")" + id +
         R"(poof", "templateUIItem": ")" + b.slotTemplate + R"(", "contentLayout": ")" + id +
         R"(slots"}}],
    "children": [
      {"id": ")" +
         id + R"(foundation", "name": "Foundation", "active": )" + shown + R"(},
      {"id": ")" +
         id + R"(model", "name": "Model", "active": false},
      {"id": ")" +
         id + R"(title", "name": "Title", "active": )" + shown +
         R"(, "components": [{"class": "TextLabel"}]},
      {"id": ")" +
         id + R"(poof", "name": "Poof", "components": [{"class": "ParticleEffect"}]},
      {"id": ")" +
         id + R"(slots", "name": "Slots"},
      {"name": "Zone", "tag": "Building", "components": [)" +
         BoxTrigger({3, 2, 3}, {4, 1, 0}) + "]}]}";
}

// Gives a bare component for the caller to place in a components list. The paths carry no
// extension, while the files written by HomeAssets end in .png or .json.
std::string RessourceCatalogue() {
  std::string entries;
  for (const char* type : kTypes)
    entries += std::string(entries.empty() ? "" : ", ") + R"({"icon": "Sprites/)" + type +
               R"(", "templateObject": "Prefabs/Pieces/)" + type + "\"}";
  // Pile stands at position 0 and Stone at 3, where kTypes has BrokenBrick and IronOre, matching
  // the types HomeAssets writes into those two sources.
  return R"({"class": "RessourceManager", "fields": {"ressources": [)" + entries +
         R"(], "sourcesPoints": ["Prefabs/Sources/Pile", "", "", "Prefabs/Sources/Stone"]}})";
}

HomeAssets::HomeAssets() {
  std::random_device rd;
  // Random draws in the name keep test processes that run at the same time out of each other's
  // folder.
  dir = std::filesystem::temp_directory_path() /
        ("bricklands-home-" + std::to_string(rd()) + std::to_string(rd()));
  Write("Prefabs/Slot.json", kSlot);
  Write("Prefabs/NoSlot.json", kSlotWithoutScript);
  Write("Prefabs/UI/EarnText.json", kEarnText);
  for (const char* type : kTypes) {
    Write(std::string("Sprites/") + type + ".png", "");
    Write(std::string("Prefabs/Pieces/") + type + ".json", FlightPiece(type));
  }
  Write("Prefabs/Sources/Pile.json", Source("Pile", "BROKEN_BRICK"));
  Write("Prefabs/Sources/Stone.json", Source("Stone", "IRON_ORE"));
}

HomeAssets::~HomeAssets() {
  std::error_code ec;
  // The overload with an error code does not throw on a file system error; an exception leaving a
  // destructor would end the test program.
  std::filesystem::remove_all(dir, ec);
}

void HomeAssets::Write(const std::string& file, const std::string& text) const {
  // `file` must be relative: joining an absolute path with operator/ would replace `dir`
  // altogether.
  WriteBytes(dir / file, text);
}
