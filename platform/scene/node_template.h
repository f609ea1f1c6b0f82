#pragma once
// A stored template of a node tree, instantiated into the scene. Loaded by asset path
// ("Prefabs/Objects/Tree" reads assets/Prefabs/Objects/Tree.json) or written in code.

#include <functional>
#include <memory>
#include <string>

#include "platform/core/vec3.h"
#include "platform/scene/field_table.h"

class SceneBuilder;
class SceneNode;

namespace detail {
struct TemplateData;
}

class NodeTemplate {
 public:
  // Builds the template's root node (and its subtree) into a builder, away from the scene.
  using BuildFn = std::function<SceneNode&(SceneBuilder&)>;

  // The template at `path`, loaded once per engine and checked whole when first loaded; nullptr
  // with `error` for a refused asset path (asset_file.h) or a file that does not load.
  static std::shared_ptr<const NodeTemplate> LoadAsset(const std::string& path, std::string& error);
  // A template written in code.
  static std::shared_ptr<const NodeTemplate> FromCode(std::string name, BuildFn build);

  // A copy of the tree as a root of the scene at `position` with identity rotation.
  SceneNode* Instantiate(Vec3 position) const;
  // A copy of the tree as the last child of `parent`, with the template's local transform.
  SceneNode* Instantiate(SceneNode& parent) const;
  // Builds the tree into `builder` (under `parent` when set); nullptr with `error` on failure.
  SceneNode* BuildInto(SceneBuilder& builder, SceneNode* parent, std::string& error) const;

  const std::string& Name() const { return name_; }

 private:
  std::string name_;
  BuildFn build_;
  std::shared_ptr<const detail::TemplateData> data_;
};

using TemplateRef = AssetRef<NodeTemplate>;

// Instantiates a template reference; nullptr (with an error naming `where`) when it is empty.
SceneNode* Instantiate(const TemplateRef& ref, Vec3 position, const char* where = "template");
SceneNode* Instantiate(const TemplateRef& ref, SceneNode& parent, const char* where = "template");
