/*
 * Turns the build-list JSON into scene sources in three stages: the document's shape, then each
 * entry in array order, then the rule on the first two positions. The first problem found ends the
 * read.
 */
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
  // Built aside, so that a refused list leaves `scenes` as it was.
  std::vector<SceneSource> read;
  const auto& list = doc["scenes"];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const auto& entry = list[i];
    const std::string path = "/scenes/" + std::to_string(i);
    // For entry 2, a bad field is reported under /scenes/2 and a refused asset path under
    // /scenes/2/file.
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
        !entry.contains("file") || !entry["file"].is_string()) {
      error = where + path + ": expected {\"name\": string, \"file\": string}";
      return false;
    }
    const auto& sceneFile = entry["file"].get_ref<const std::string&>();
    std::string why;
    if (!CheckAssetPath(sceneFile, why)) {
      error = where + path + "/file: " + why;
      return false;
    }
    read.push_back({.name = entry["name"].get<std::string>(), .file = sceneFile, .build = {}});
  }
  // The size test comes first because read[1] exists only from two entries on, so a list of one
  // scene fails here too.
  if (read.size() < 2 || read[1].name != "Game") {
    error = where + "/scenes: index 0 must be the start-up scene and index 1 the scene \"Game\"";
    return false;
  }
  scenes = std::move(read);
  return true;
}
