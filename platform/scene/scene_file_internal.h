#pragma once
// Internal to platform/scene: the node reader shared by scene files and templates, and the
// limits of one load. Included only from this folder and its tests.

#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

class SceneBuilder;
class SceneNode;

namespace detail {

struct TemplateData {
  std::string file;                      // for error messages
  std::shared_ptr<nlohmann::json> root;  // the "root" node object
  mutable bool building = false;         // a build of this template is in progress
};

// The load in progress: a scene read or one instantiation, with every template it builds or
// checks on the way. The first scope opened starts it; scopes opened inside it join it, so the
// whole load shares one node budget (kMaxLoadNodes) and one depth (kMaxNodeDepth).
class LoadScope {
 public:
  enum class Kind {
    Build,  // what is read stays built and counts against the load
    Check,  // a template's first read, dropped afterwards: its nodes are given back
  };
  explicit LoadScope(Kind kind);
  ~LoadScope();
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;

  // Takes one node of the budget; false once the load holds kMaxLoadNodes.
  bool TakeNode();

  // One level deeper (a node, or a template read from inside the load) while it lives.
  class Level {
   public:
    explicit Level(LoadScope& scope);
    ~Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    // False when the level is past kMaxNodeDepth (and was not entered).
    bool Entered() const { return entered_; }

   private:
    LoadScope& scope_;
    bool entered_;
  };

 private:
  struct State {
    std::size_t nodes = 0;
    int depth = 0;
  };
  State own_;
  State* state_;
  LoadScope* outer_;
  Kind kind_;
  std::size_t nodesAtStart_;
};

// Builds one node object (with its subtree and fields) into `builder`. References resolve
// within this tree. Returns nullptr with `error` set on failure.
SceneNode* ReadNodeTree(SceneBuilder& builder, const nlohmann::json& node, SceneNode* parent,
                        const std::string& file, const std::string& path, std::string& error);

}  // namespace detail
