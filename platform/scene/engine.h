#pragma once
// The engine: owns the scene, runs the frame, loads scenes and templates.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/scene/engine_module.h"
#include "platform/scene/layers.h"
#include "platform/scene/scene_node.h"
#include "platform/scene/script.h"
#include "platform/scene/task_scheduler.h"

class SceneBuilder;
struct SceneLoadError;

// How a scene of the build list is built: from a file under assets/, or by code (tests).
struct SceneSource {
  std::string name;
  std::string file;                          // asset path without ".json" ("Scenes/Game")
  std::function<void(SceneBuilder&)> build;  // used when set, instead of the file
};

struct EngineSettings {
  std::filesystem::path assetsDir;  // root of the asset files; empty: the installed assets
  float fixedStep = 0.02f;
};

class Engine {
 public:
  explicit Engine(EngineSettings settings = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The one live engine, or nullptr.
  static Engine* Current();

  // Runs one frame of `dt` seconds of game time.
  void Frame(float dt);
  // Runs frames of `dt` until `seconds` of game time have passed.
  void RunFor(float seconds, float dt);
  // True while Frame() runs.
  bool InFrame() const { return inFrame_; }

  // Nodes.
  // A new active root node of the current scene (or a child of `parent`).
  SceneNode& CreateNode(std::string name, SceneNode* parent = nullptr);
  // Removes a node with its subtree at the end of this frame, or at the end of the first frame
  // at which `delay` seconds have passed.
  void Destroy(SceneNode& node, float delay = 0.0f);
  const std::vector<std::unique_ptr<SceneNode>>& Roots() const { return roots_; }
  // Changes whenever a node joins or leaves the scene, is reparented, activated, deactivated or
  // marked for removal, and whenever a component is attached or marked for removal. Services
  // that cache what the hierarchy holds (colliders and their bodies, walkable surfaces) compare
  // it with the value they last saw and re-read everything only when it moved.
  std::uint64_t HierarchyVersion() const { return hierarchyVersion_; }
  // First node (depth first over the roots) with this name, or nullptr. For tools and tests.
  SceneNode* FindNode(std::string_view name) const;

  // Scenes.
  void SetBuildList(std::vector<SceneSource> scenes);
  const std::vector<SceneSource>& BuildList() const { return buildList_; }
  // Requests a scene load, carried out at the end of the frame (outside a frame: at once, except
  // when a creation hook asks for it: then at the end of the next frame, so that a load never
  // destroys the scene under a running hook). Several requests in one frame give one load, the
  // last. False for an unknown scene.
  bool LoadScene(int buildIndex);
  bool LoadScene(std::string_view name);
  // Name and build index of the scene that is loaded (-1 before any).
  const std::string& SceneName() const { return sceneName_; }
  int SceneIndex() const { return sceneIndex_; }
  // The error of the last failed scene load, empty when it succeeded.
  const std::string& LastLoadError() const { return lastLoadError_; }

  const std::filesystem::path& AssetsDir() const { return settings_.assetsDir; }

  // Modules, in the order they were added: the order in which their frame hooks run. The
  // platform installs them all at once, in one written order (InstallEngineModules).
  const std::vector<std::unique_ptr<EngineModule>>& Modules() const { return modules_; }
  template <class M>
  M* Module() const {
    auto it = moduleIndex_.find(std::type_index(typeid(M)));
    return it == moduleIndex_.end() ? nullptr : static_cast<M*>(it->second);
  }
  template <class M>
  M& AddModule(std::unique_ptr<M> module) {
    M& ref = *module;
    moduleIndex_[std::type_index(typeid(M))] = module.get();
    modules_.push_back(std::move(module));
    return ref;
  }

  TaskScheduler& Tasks() { return tasks_; }

  // The layer names of this engine (layers.h).
  LayerTable& LayerNames() { return layers_; }

  // Loaded assets (templates, materials) by key; cleared with the engine.
  std::shared_ptr<const void> CachedAsset(const std::string& key) const;
  void CacheAsset(const std::string& key, std::shared_ptr<const void> asset);

  // Runs `action` at the start point before the per-frame hooks (UI button presses).
  void QueueUiAction(std::function<void()> action);

 private:
  friend class SceneNode;
  friend class Script;
  friend class Component;
  friend class SceneBuilder;

  struct PendingStart {
    int order;
    std::uint64_t seq;
    Ref<Script> script;
  };
  struct DelayedRemoval {
    Ref<SceneNode> node;
    double due;
  };

  // Script bookkeeping.
  // Adds a script to the per-hook lists of its execution order, behind the scripts created
  // before it: the frame's hooks run in creation order.
  void RegisterScript(Script& s);
  void UnregisterScript(Script& s);
  void MarkPending(Script& s);
  void RunCreation(std::vector<Script*> batch);
  void CreateScript(Script& s);
  void SplitByCreation(SceneNode& node, std::vector<Script*>& uncreated,
                       std::vector<Ref<Script>>& created);
  void OnBecameActive(const std::vector<SceneNode*>& nodes);
  void OnBecameInactive(const std::vector<SceneNode*>& nodes);
  void StartPoint();
  void RunPhysicsPhase(float dt);
  void RunAfterPhysics();
  void RunUiActions();
  // The per-hook script lists, in the bit order of HookBits.
  static constexpr int kPhysicsList = 0, kFrameList = 1, kAfterFrameList = 2, kHookLists = 3;
  template <class Fn>
  void ForEachHookScript(int list, const char* hook, Fn&& fn);
  void CompactHooks();

  // Nodes and removal.
  SceneNode* NewNode(std::string name);
  std::unique_ptr<SceneNode> TakeFromParent(SceneNode& node);
  void SweepRemovals();
  void MarkRemoved(SceneNode& node);
  void ApplySceneLoad();
  void DestroySceneNodes();

  EngineSettings settings_;
  std::vector<std::unique_ptr<SceneNode>> roots_;
  std::map<int, std::vector<Script*>> hookLists_[kHookLists];  // per hook, by execution order
  bool hooksDirty_ = false;
  std::vector<PendingStart> pending_;
  std::vector<Ref<Component>> afterPhysics_;  // components called right after the physics phase
  std::uint64_t pendingSeq_ = 0;
  std::vector<Ref<SceneNode>> removals_;
  std::vector<Ref<Component>> componentRemovals_;
  std::vector<DelayedRemoval> delayedRemovals_;
  std::vector<std::function<void()>> uiActions_;
  std::vector<SceneSource> buildList_;
  int requestedScene_ = -1;
  std::string sceneName_;
  int sceneIndex_ = -1;
  std::string lastLoadError_;
  std::uint64_t hierarchyVersion_ = 0;
  double gameTime_ = 0.0;
  double physicsAccumulator_ = 0.0;
  long frameCount_ = 0;
  bool inFrame_ = false;
  int creationDepth_ = 0;  // creation hooks running (nested when a hook creates scripts)
  TaskScheduler tasks_;
  LayerTable layers_;
  std::unordered_map<std::string, std::shared_ptr<const void>> assets_;
  std::vector<std::unique_ptr<EngineModule>> modules_;
  std::unordered_map<std::type_index, EngineModule*> moduleIndex_;
};
