#pragma once
// Asset files (scenes, templates, materials, the build list): where the file of an asset path
// lies, and how each is read: a regular file of bounded size whose JSON nests a bounded number of
// levels. Every fault is an error naming the file; nothing is thrown.

#include <cstddef>
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

// Largest asset file read. The game's scenes hold a few kilobytes; the JSON of a file costs up to
// about 25 bytes of memory a byte while it is read (a file of empty objects).
constexpr std::size_t kMaxAssetFileBytes = 8u << 20;

// Deepest nesting of arrays and objects in an asset file: room for the deepest nesting of nodes
// a load takes (kMaxNodeDepth, two levels a node) with their components and fields. Checked on
// the text before it is parsed, so that a deeper file costs no memory.
constexpr int kMaxAssetJsonDepth = 600;

// An asset path ("Prefabs/Objects/Tree") comes from files a player may change, so only one form
// is taken: relative, one or more segments joined by "/", each segment non-empty, made of ASCII
// letters, digits, spaces, "_", "-" and ".", and neither "." nor "..". The file it names then
// lies inside the assets folder whatever the path holds. Any other path (absolute, climbing out
// with "..", holding a NUL byte, a control character or a backslash) is refused: false with
// `error` reading `asset path "<path>" refused: <why>`, the path quoted with quotes, backslashes
// and control characters escaped as in JSON.
bool CheckAssetPath(std::string_view assetPath, std::string& error);

// The file of the asset path `assetPath` with `extension` under the engine's assets folder
// ("Scenes/Game" with ".json" is <assets>/Scenes/Game.json); false with CheckAssetPath's error
// when the path is refused, `file` untouched.
bool AssetFile(std::string_view assetPath, std::string_view extension, std::filesystem::path& file,
               std::string& error);

// Parses the JSON text of the asset file `file` (its name in errors) into `out`; false with
// `error` reading "<file>: /: <what>" when it nests too deep, is malformed or holds a number
// beyond the range of a double.
bool ParseAssetJson(const std::string& text, const std::string& file, nlohmann::json& out,
                    std::string& error);

// Reads and parses the asset file `file`; false with `error` naming the file and why.
bool ReadAssetJson(const std::filesystem::path& file, nlohmann::json& out, std::string& error);
