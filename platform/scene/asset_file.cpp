#include "platform/scene/asset_file.h"

#include <nlohmann/json.hpp>

#include "platform/core/file_read.h"
#include "platform/scene/engine.h"

namespace {

// Offset of the first bracket (outside strings) that opens a level deeper than `limit`, or npos.
std::size_t TooDeepAt(const std::string& text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string::npos;
}

}  // namespace

std::filesystem::path AssetFile(const std::string& assetPath) {
  Engine* e = Engine::Current();
  const std::filesystem::path root = e ? e->AssetsDir() : std::filesystem::path("assets");
  return root / (assetPath + ".json");
}

bool ParseAssetJson(const std::string& text, const std::string& file, nlohmann::json& out,
                    std::string& error) {
  const std::string where = file + ": /: ";
  if (const std::size_t at = TooDeepAt(text, kMaxAssetJsonDepth); at != std::string::npos) {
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
