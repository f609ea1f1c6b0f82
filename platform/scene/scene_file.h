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
//
// One load (a scene file, or one instantiation of a template, with every template it brings in)
// builds at most kMaxLoadNodes nodes nested at most kMaxNodeDepth levels deep; a load past
// either fails with that error and builds nothing. The files themselves are bounded as
// asset_file.h says, and so is the form of every asset path they name.
//
// A failure inside the templates a file names reads, after that file's name and JSON path, as
// the chain of templates down to the one that failed, then where in it and what:
//   Scenes/Game.json: /nodes/3/template: template "Prefabs/A" > "Prefabs/B": /root/bad: ...
// A chain longer than seven shows its first and last three with the count of the others.

#include <cstddef>
#include <string>

// Most nodes one load builds: the game's scenes hold tens; 100,000 empty nodes keep about 22 MB.
constexpr std::size_t kMaxLoadNodes = 100'000;
// Deepest nesting in one load, each node and each template it reads counting as a level: far
// beyond any hierarchy the game builds, shallow enough for the reader's recursion.
constexpr int kMaxNodeDepth = 256;

class SceneBuilder;
class SceneNode;

// Reads the scene at asset path `assetPath` ("Scenes/Game") into `builder`. On failure nothing is
// left in the builder and `error` reads "<file>: <json path>: <what>" (or CheckAssetPath's
// error when the asset path is refused).
bool ReadSceneFile(SceneBuilder& builder, const std::string& assetPath, std::string& error);

// Reads scene JSON text (named `displayName` in errors) into `builder`, with the same checks as a
// file but its size; on failure nothing is left in the builder.
bool ReadSceneText(SceneBuilder& builder, const std::string& text, const std::string& displayName,
                   std::string& error);
