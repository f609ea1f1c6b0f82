#pragma once
// Internal to platform/scene: the node reader shared by scene files and templates, and the
// limits of one load. Included only from this folder and its tests.

#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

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
// whole load shares one node budget (kMaxLoadNodes), one depth (kMaxNodeDepth), the chain of
// templates being built and its first failure. Layers that a failed load defined are dropped
// when its first scope closes.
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

  // A file's node reader at work while it lives: what it reads nests inside it.
  class Reading {
   public:
    explicit Reading(LoadScope& scope);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

   private:
    LoadScope& scope_;
  };

  // The template `assetPath` being built while it lives, the innermost of the chain.
  class Building {
   public:
    Building(LoadScope& scope, const std::string& assetPath);
    ~Building();
    Building(const Building&) = delete;
    Building& operator=(const Building&) = delete;
    // The failure of the load as its caller sees it: `template "<this>" > ... > "<innermost>":
    // <json path>: <what>`, the chain shortened when long; empty when nothing failed inside
    // this template.
    std::string Failure() const;

   private:
    LoadScope& scope_;
    std::size_t index_;
  };

  // True while a node reader is at work further out: it names its file and JSON path in front
  // of what fails inside.
  bool InsideReader() const { return state_->readers > 0; }

  // Keeps the first failure of the load: "<json path>: <what>" in the file being read, with
  // the chain of templates around it.
  void RecordFailure(const std::string& pathAndWhat);

 private:
  struct State {
    std::size_t nodes = 0;
    int depth = 0;
    int readers = 0;
    std::vector<std::string> templates;  // the chain being built, outermost first
    bool failed = false;
    std::vector<std::string> failedIn;  // the chain when the first failure was recorded
    std::string failure;
    int layersAtStart = 0;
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
