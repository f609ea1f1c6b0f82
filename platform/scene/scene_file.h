#pragma once
// Scene and template files: JSON under the assets folder.
//
//   { "nodes": [ { "id": "cam", "name": "Main Camera", "tag": "MainCamera",
//                  "position": [0, 5, -10], "rotation": [30, 0, 0], "scale": [1, 1, 1],
//                  "active": true, "layer": "Default",
//                  "components": [ { "class": "Camera", "fields": { "fieldOfView": 60 } } ],
//                  "children": [ ... ] },
//                { "template": "Prefabs/Objects/Tree", "position": [3, 0, 2] } ] }
//
// A template file has one "root" node instead of "nodes". Reference fields name a node by its
// "id" (a script reference: the script of the expected class on that node).

#include <filesystem>
#include <string>

class SceneBuilder;
class SceneNode;

// Reads the scene at asset path `assetPath` ("Scenes/Game") into `builder`. On failure nothing is
// left in the builder and `error` reads "<file>: <json path>: <what>".
bool ReadSceneFile(SceneBuilder& builder, const std::string& assetPath, std::string& error);

// Reads scene JSON text (named `displayName` in errors) into `builder`.
bool ReadSceneText(SceneBuilder& builder, const std::string& text, const std::string& displayName,
                   std::string& error);

// The file of an asset path under the engine's assets folder.
std::filesystem::path AssetFile(const std::string& assetPath);

// Reads a whole file; false when it cannot be read.
bool ReadTextFile(const std::filesystem::path& file, std::string& out);
