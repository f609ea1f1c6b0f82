#include "tests/game/support/building_chain.h"

#include <random>

#include "tests/support/test_world.h"

namespace {

constexpr const char* kSlot = R"({"root": {"id": "slot", "name": "Slot",
  "components": [{"class": "SlotUI", "fields": {"ressourceCountTxt": "count", "icon": "icon"}}],
  "children": [{"id": "count", "name": "Count", "components": [{"class": "TextLabel"}]},
               {"id": "icon", "name": "Icon", "components": [{"class": "UiImage"}]}]}})";
constexpr const char* kSlotWithoutScript = R"({"root": {"name": "Slot"}})";
constexpr const char* kEarnText = R"({"root": {"name": "EarnText", "components": [
  {"class": "UiRect", "fields": {"size": [160, 60]}}, {"class": "TextLabel"}]}})";
constexpr const char* kIcons[] = {"BrokenBrick", "Brick", "Stone", "IronOre", "Iron"};

}  // namespace

std::string Quoted(const char* name) {
  return std::string("\"") + name + "\"";
}

std::string BuildingNode(const BuildingSpec& b, std::size_t k) {
  const std::string id = "b" + std::to_string(k);
  const std::string shown = k == 0 ? "true" : "false";  // the scene shows the first foundation
  std::string needs;
  for (const Need& n : b.needs)
    needs += std::string(needs.empty() ? "" : ", ") + R"({"idRessource": )" + n.type +
             R"(, "quantityNeeded": )" + std::to_string(n.needed) + R"(, "actualQuantity": )" +
             std::to_string(n.actual) + "}";
  return R"({"id": ")" + id + R"(", "name": "Building)" + std::to_string(k) +
         R"(", "components": [{"class": "Building", "fields": {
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
      {"name": "Zone", "tag": "Building"}]})";
}

std::string RessourceCatalogue() {
  std::string entries;
  for (const char* icon : kIcons)
    entries += std::string(entries.empty() ? "" : ", ") + R"({"icon": "Sprites/)" + icon + "\"}";
  return R"({"class": "RessourceManager", "fields": {"ressources": [)" + entries + "]}}";
}

HomeAssets::HomeAssets() {
  std::random_device rd;
  dir = std::filesystem::temp_directory_path() /
        ("bricklands-home-" + std::to_string(rd()) + std::to_string(rd()));
  Write("Prefabs/Slot.json", kSlot);
  Write("Prefabs/NoSlot.json", kSlotWithoutScript);
  Write("Prefabs/UI/EarnText.json", kEarnText);
  for (const char* icon : kIcons) Write(std::string("Sprites/") + icon + ".png", "");
}

HomeAssets::~HomeAssets() {
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void HomeAssets::Write(const std::string& file, const std::string& text) const {
  WriteBytes(dir / file, text);
}
