#pragma once
// Internal: the node reader shared by scene files and templates.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

class SceneBuilder;
class SceneNode;

namespace detail {

struct TemplateData {
  std::string file;                      // for error messages
  std::shared_ptr<nlohmann::json> root;  // the "root" node object
  mutable int building = 0;              // nesting depth of builds in progress
};

// Builds one node object (with its subtree and fields) into `builder`. References resolve
// within this tree. Returns nullptr with `error` set on failure.
SceneNode* ReadNodeTree(SceneBuilder& builder, const nlohmann::json& node, SceneNode* parent,
                        const std::string& file, const std::string& path, std::string& error);

}  // namespace detail
