#include "platform/scene/asset_file.h"

#include <nlohmann/json.hpp>

#include "platform/core/file_read.h"
#include "platform/scene/engine.h"
#include "platform/scene/field_json.h"

std::filesystem::path AssetFile(const std::string& assetPath) {
  Engine* e = Engine::Current();
  const std::filesystem::path root = e ? e->AssetsDir() : std::filesystem::path("assets");
  return root / (assetPath + ".json");
}

bool ParseAssetJson(const std::string& text, const std::string& file, nlohmann::json& out,
                    std::string& error) {
  const std::string where = file + ": /: ";
  if (const std::size_t at = JsonTooDeepAt(text, kMaxAssetJsonDepth); at != std::string::npos) {
    error = where + "arrays and objects nest deeper than " + std::to_string(kMaxAssetJsonDepth) +
            " levels (at byte " + std::to_string(at + 1) + ")";
    return false;
  }
  try {
    out = nlohmann::json::parse(text);
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    error = where + "malformed JSON at byte " + std::to_string(e.byte);
  } catch (const nlohmann::json::out_of_range&) {
    error = where + "a number is beyond the range of a double";
  } catch (const nlohmann::json::exception&) {
    error = where + "not valid JSON";
  }
  return false;
}

bool ReadAssetJson(const std::filesystem::path& file, nlohmann::json& out, std::string& error) {
  std::string text;
  return ReadRegularFile(file, kMaxAssetFileBytes, text, error) &&
         ParseAssetJson(text, file.string(), out, error);
}
