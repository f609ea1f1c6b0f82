/*
 * Maps an asset path to a file under the assets folder and reads such a file into JSON, reporting
 * faults as false plus an error text. The path's form is checked before it is joined to the
 * folder. A file passes a size-limited read, then a nesting check, and only then the parser, each
 * stage running only if the one before it succeeded.
 */
#include "platform/scene/asset_file.h"

#include <nlohmann/json.hpp>

#include "platform/core/file_read.h"
#include "platform/scene/engine.h"
#include "platform/scene/field_json.h"

namespace {

bool IsAssetPathChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
         c == '_' || c == '-' || c == '.';
}

// Text as a JSON string: quoted, with quotes, backslashes and control characters (DEL too)
// escaped.
std::string Quoted(std::string_view text) {
  // The replace handler swaps invalid UTF-8 for U+FFFD; the default handler would throw on it.
  std::string out = nlohmann::json(std::string(text))
                        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // dump leaves DEL as it is. The text put in holds no DEL itself, so the loop ends.
  for (std::size_t at; (at = out.find('\x7f')) != std::string::npos;) out.replace(at, 1, "\\u007f");
  return out;
}

std::string AtByte(std::size_t i) {
  return " at byte " + std::to_string(i + 1);
}

// Why `p` is not of the asset path form, or empty when it is.
std::string AssetPathFault(std::string_view p) {
  if (p.empty()) return "it is empty";
  if (p.front() == '/') return "it is absolute";
  for (std::size_t i = 0; i < p.size(); ++i) {
    // Tested first, so that a single byte of a multi-byte character is never quoted below. The
    // cast matters where char is signed.
    if (static_cast<unsigned char>(p[i]) >= 0x80) return "a character beyond ASCII" + AtByte(i);
    if (p[i] != '/' && !IsAssetPathChar(p[i]))
      return Quoted(p.substr(i, 1)) + AtByte(i) +
             " is not a letter, digit, space, \"_\", \"-\" or \".\"";
  }
  // The bound is <= so that a trailing slash is caught: "a/" comes back with start 2, equal to its
  // size, and gives an empty segment at byte 3.
  for (std::size_t start = 0; start <= p.size();) {
    const std::size_t end = std::min(p.find('/', start), p.size());
    const std::string_view segment = p.substr(start, end - start);
    if (segment.empty()) return "an empty segment" + AtByte(start);
    if (segment == "." || segment == "..")
      return "a " + Quoted(segment) + " segment" + AtByte(start);
    start = end + 1;
  }
  return {};
}

}  // namespace

bool CheckAssetPath(std::string_view assetPath, std::string& error) {
  const std::string fault = AssetPathFault(assetPath);
  if (fault.empty()) return true;
  error = "asset path " + Quoted(assetPath) + " refused: " + fault;
  return false;
}

bool AssetFile(std::string_view assetPath, std::string_view extension, std::filesystem::path& file,
               std::string& error) {
  if (!CheckAssetPath(assetPath, error)) return false;
  Engine* e = Engine::Current();
  const std::filesystem::path root = e ? e->AssetsDir() : std::filesystem::path("assets");
  // Appended as text, so a dot in the name stays: "Tree.v2" with ".json" gives "Tree.v2.json".
  file = root / (std::string(assetPath) + std::string(extension));
  return true;
}

bool ParseAssetJson(const std::string& text, const std::string& file, nlohmann::json& out,
                    std::string& error) {
  const std::string where = file + ": /: ";
  if (const std::size_t at = JsonTooDeepAt(text, kMaxAssetJsonDepth); at != std::string::npos) {
    // The offset found counts from 0 and parse_error's byte from 1; the + 1 makes both messages
    // count alike.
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
    // The base class of the two above, so it has to be caught last.
    error = where + "not valid JSON";
  }
  return false;
}

bool ReadAssetJson(const std::filesystem::path& file, nlohmann::json& out, std::string& error) {
  std::string text;
  return ReadRegularFile(file, kMaxAssetFileBytes, text, error) &&
         ParseAssetJson(text, file.string(), out, error);
}
