#pragma once
// The game's build list, read from assets/build_list.json: index 0 the start-up scene, index 1
// the scene named "Game".

#include <filesystem>
#include <string>
#include <vector>

#include "platform/scene/engine.h"

// Reads the list into `scenes`; false with `error` naming the file and the JSON path when it is
// broken or names a scene file by a refused asset path (asset_file.h), `scenes` then untouched.
bool ReadBuildList(const std::filesystem::path& file, std::vector<SceneSource>& scenes,
                   std::string& error);
