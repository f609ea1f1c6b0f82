#include "app/build_list.h"

#include <nlohmann/json.hpp>

#include "platform/scene/asset_file.h"

bool ReadBuildList(const std::filesystem::path& file, std::vector<SceneSource>& scenes,
                   std::string& error) {
  nlohmann::json doc;
  if (!ReadAssetJson(file, doc, error)) return false;
  const std::string where = file.string() + ": ";
  if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_array()) {
    error = where + "/scenes: expected an array of scenes";
    return false;
  }
  scenes.clear();
  const auto& list = doc["scenes"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& entry = list[i];
    const std::string path = "/scenes/" + std::to_string(i);
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
        !entry.contains("file") || !entry["file"].is_string()) {
      error = where + path + ": expected {\"name\": string, \"file\": string}";
      return false;
    }
    scenes.push_back({.name = entry["name"].get<std::string>(),
                      .file = entry["file"].get<std::string>(),
                      .build = {}});
  }
  if (scenes.size() < 2 || scenes[1].name != "Game") {
    error = where + "/scenes: index 0 must be the start-up scene and index 1 the scene \"Game\"";
    return false;
  }
  return true;
}
