#include "platform/scene/engine.h"

#include <algorithm>
#include <cassert>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"

#ifndef BRICKLANDS_DEFAULT_ASSETS_DIR
#define BRICKLANDS_DEFAULT_ASSETS_DIR "assets"
#endif

namespace {
Engine* gCurrent = nullptr;
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

Engine::Engine(EngineSettings settings) : settings_(std::move(settings)) {
  assert(gCurrent == nullptr && "only one engine runs at a time");
  gCurrent = this;
  if (settings_.assetsDir.empty()) settings_.assetsDir = BRICKLANDS_DEFAULT_ASSETS_DIR;
  Time::detail::Reset();
  Time::detail::SetFixedStep(settings_.fixedStep);
}

Engine::~Engine() {
  for (auto& m : modules_) m->OnSceneUnload();
  pending_.clear();
  componentRemovals_.clear();
  while (!roots_.empty()) {
    std::unique_ptr<SceneNode> last = std::move(roots_.back());
    roots_.pop_back();
    last.reset();
  }
  assets_.clear();
  modules_.clear();
  moduleIndex_.clear();
  gCurrent = nullptr;
}

Engine* Engine::Current() {
  return gCurrent;
}

void Engine::Frame(float dt) {
  inFrame_ = true;
  for (auto& m : modules_) m->OnFrameBegin();  // input is sampled before the frame starts

  gameTime_ += dt;
  ++frameCount_;
  Time::detail::SetGameTime(gameTime_);
  Time::detail::SetFrameTime(dt);
  Time::detail::SetDeltaTime(dt);
  Time::detail::SetFrameCount(frameCount_);

  StartPoint();
  RunPhysicsPhase(dt);
  RunAfterPhysics();  // components that follow what the physics phase moved

  StartPoint();
  RunUiActions();
  ForEachHookScript(kFrameList, "OnFrame", [](Script& s) { s.OnFrame(); });

  tasks_.ResumeDue(gameTime_);

  for (auto& m : modules_) m->OnNavigationStep(dt);

  StartPoint();
  ForEachHookScript(kAfterFrameList, "OnAfterFrame", [](Script& s) { s.OnAfterFrame(); });

  SweepRemovals();
  ApplySceneLoad();
  // Commit last, so that the sets of a scene load's creation hooks land with their frame.
  for (auto& m : modules_) m->OnFrameEnd();
  inFrame_ = false;
}

void Engine::RunPhysicsPhase(float dt) {
  const float step = settings_.fixedStep;
  physicsAccumulator_ += dt;
  while (physicsAccumulator_ + kTimeEpsilon >= step) {
    physicsAccumulator_ -= step;
    Time::detail::SetDeltaTime(step);
    ForEachHookScript(kPhysicsList, "OnPhysicsStep", [](Script& s) { s.OnPhysicsStep(); });
    for (auto& m : modules_) m->OnPhysicsStep(step);
  }
  Time::detail::SetDeltaTime(dt);
}

void Engine::RunAfterPhysics() {
  // By index up to the count at the start: components that ask during the walk wait a frame.
  const std::size_t count = afterPhysics_.size();
  bool gone = false;
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = afterPhysics_[i].Get();
    if (!c)
      gone = true;
    else if (c->IsActiveAndEnabled())
      c->OnAfterPhysics();
  }
  if (gone) std::erase_if(afterPhysics_, [](const Ref<Component>& r) { return r.IsEmpty(); });
}

void Engine::RunUiActions() {
  if (uiActions_.empty()) return;
  std::vector<std::function<void()>> actions;
  actions.swap(uiActions_);  // actions queued by these run in the next frame
  for (auto& a : actions) {
    try {
      a();
    } catch (...) {
      Log::Error("A UI action ended with " + detail::DescribeCurrentException());
    }
  }
}

void Engine::RunFor(float seconds, float dt) {
  const double end = gameTime_ + seconds;
  while (gameTime_ + kTimeEpsilon < end) Frame(dt);
}

SceneNode* Engine::NewNode(std::string name) {
  return new SceneNode(*this, std::move(name));
}

SceneNode& Engine::CreateNode(std::string name, SceneNode* parent) {
  std::unique_ptr<SceneNode> node(NewNode(std::move(name)));
  SceneNode& ref = *node;
  ++hierarchyVersion_;
  if (parent) {
    node->parent_ = parent;
    node->inScene_ = parent->inScene_;
    node->activeInHierarchy_ = parent->activeInHierarchy_;
    parent->children_.push_back(std::move(node));
  } else {
    node->inScene_ = true;
    node->activeInHierarchy_ = true;
    roots_.push_back(std::move(node));
  }
  return ref;
}

std::unique_ptr<SceneNode> Engine::TakeFromParent(SceneNode& node) {
  auto& list = node.parent_ ? node.parent_->children_ : roots_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &node; });
  assert(it != list.end());
  std::unique_ptr<SceneNode> owned = std::move(*it);
  list.erase(it);
  node.parent_ = nullptr;
  return owned;
}

void Engine::Destroy(SceneNode& node, float delay) {
  if (delay > 0.0f) {
    delayedRemovals_.push_back({Ref<SceneNode>(&node), gameTime_ + delay});
    return;
  }
  MarkRemoved(node);
}

void Engine::MarkRemoved(SceneNode& node) {
  if (node.MarkedForRemoval()) return;
  node.removed_ = true;
  ++hierarchyVersion_;
  removals_.push_back(Ref<SceneNode>(&node));
}

SceneNode* Engine::FindNode(std::string_view name) const {
  std::vector<SceneNode*> stack;
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    SceneNode* n = stack.back();
    stack.pop_back();
    if (n->Name() == name) return n;
    for (auto it = n->children_.rbegin(); it != n->children_.rend(); ++it)
      stack.push_back(it->get());
  }
  return nullptr;
}

void Engine::QueueUiAction(std::function<void()> action) {
  uiActions_.push_back(std::move(action));
}

// ---- Scripts ----

void Engine::RegisterScript(Script& s) {
  const unsigned hooks = s.Class().hooks;
  s.hookLists_ = hooks;
  s.hookOrder_ = s.Class().executionOrder;
  for (int h = 0; h < kHookLists; ++h) {
    if ((hooks & (1u << h)) == 0) continue;
    auto& list = hookLists_[h][s.hookOrder_];
    s.hookSlot_[h] = static_cast<std::uint32_t>(list.size());
    list.push_back(&s);
  }
}

void Engine::UnregisterScript(Script& s) {
  // A script never created was never added to any list.
  const unsigned hooks = s.hookLists_;
  for (int h = 0; h < kHookLists; ++h) {
    if ((hooks & (1u << h)) == 0) continue;
    auto it = hookLists_[h].find(s.hookOrder_);
    if (it != hookLists_[h].end() && s.hookSlot_[h] < it->second.size() &&
        it->second[s.hookSlot_[h]] == &s) {
      it->second[s.hookSlot_[h]] = nullptr;
      hooksDirty_ = true;
    }
  }
}

void Engine::CompactHooks() {
  if (!hooksDirty_) return;
  hooksDirty_ = false;
  for (int h = 0; h < kHookLists; ++h) {
    for (auto& [order, list] : hookLists_[h]) {
      std::size_t out = 0;
      for (Script* s : list) {
        if (!s) continue;
        s->hookSlot_[h] = static_cast<std::uint32_t>(out);
        list[out++] = s;
      }
      list.resize(out);
    }
  }
}

template <class Fn>
void Engine::ForEachHookScript(int list, const char* hook, Fn&& fn) {
  // Map iterators stay valid when hooks add scripts; new scripts are appended to their bucket,
  // and none of them is started before the next start point, so each bucket's walk ends at its
  // size when the walk began. Entries are only cleared (UnregisterScript) during the walk, never
  // moved: the index of a script stays its place.
  for (auto& [order, scripts] : hookLists_[list]) {
    const std::size_t count = scripts.size();
    // One try block for the whole bucket keeps the loop tight: a hook that throws ends its own
    // call only, and the loop goes on with the next script.
    for (std::size_t i = 0; i < count; ++i) {
      try {
        for (; i < count; ++i) {
          Script* s = scripts[i];
          if (s && s->started_ && s->Enabled() && !s->removed_ && s->Node().ActiveInHierarchy())
            fn(*s);
        }
      } catch (...) {
        // Scripts are destroyed at the sweep only: the one that threw is still there.
        detail::ReportHookException(scripts[i]->Class(), hook);
      }
    }
  }
}

void Engine::MarkPending(Script& s) {
  // Called when a created script becomes enabled and active: a new entry, so that an older one
  // (left by a disable or deactivation since) no longer counts.
  if (s.started_) return;
  s.pendingSeq_ = ++pendingSeq_;
  pending_.push_back({s.Class().executionOrder, s.pendingSeq_, Ref<Script>(&s)});
}

void Engine::StartPoint() {
  if (pending_.empty()) return;
  std::vector<PendingStart> batch;
  batch.swap(pending_);  // scripts that become pending now wait for the next start point
  std::stable_sort(batch.begin(), batch.end(),
                   [](const PendingStart& a, const PendingStart& b) { return a.order < b.order; });
  for (auto& p : batch) {
    Script* s = p.script.Get();
    if (!s || s->pendingSeq_ != p.seq) continue;  // it became pending again since
    s->pendingSeq_ = 0;
    if (s->started_ || !s->Enabled() || s->removed_ || !s->Node().ActiveInHierarchy()) continue;
    s->started_ = true;
    CallScriptHook(*s, "OnFirstFrame", [s] { s->OnFirstFrame(); });
  }
}

void Engine::SplitByCreation(SceneNode& node, std::vector<Script*>& uncreated,
                             std::vector<Ref<Script>>& created) {
  for (const auto& c : node.components_)
    if (auto* s = dynamic_cast<Script*>(c.get())) {
      if (s->created_)
        created.emplace_back(s);
      else
        uncreated.push_back(s);
    }
}

void Engine::RunCreation(std::vector<Script*> batch) {
  std::stable_sort(batch.begin(), batch.end(), [](const Script* a, const Script* b) {
    return a->Class().executionOrder < b->Class().executionOrder;
  });
  std::vector<Ref<Script>> refs(batch.begin(), batch.end());
  ++creationDepth_;
  for (auto& r : refs) {
    Script* s = r.Get();
    // A hook earlier in the batch may have deactivated this one's node: it is created later.
    if (!s || s->created_ || s->removed_ || !s->Node().ActiveInHierarchy()) continue;
    CreateScript(*s);
  }
  --creationDepth_;
}

void Engine::CreateScript(Script& s) {
  s.created_ = true;
  RegisterScript(s);
  const Ref<Script> self(&s);
  CallScriptHook(s, "OnCreate", [&s] { s.OnCreate(); });
  Script* live = self.Get();
  if (live && live->Enabled() && live->Node().ActiveInHierarchy()) MarkPending(*live);
}

void Engine::OnBecameActive(const std::vector<SceneNode*>& nodes) {
  if (nodes.empty()) return;
  std::vector<Script*> uncreated;
  std::vector<Ref<Script>> created;
  for (SceneNode* n : nodes) SplitByCreation(*n, uncreated, created);
  RunCreation(std::move(uncreated));  // those become pending as they are created
  // A creation hook may have removed, disabled or deactivated any of the others.
  for (const Ref<Script>& r : created)
    if (Script* s = r.Get(); s && s->Enabled() && s->Node().ActiveInHierarchy()) MarkPending(*s);
}

void Engine::OnBecameInactive(const std::vector<SceneNode*>& nodes) {
  for (SceneNode* n : nodes)
    for (const auto& c : n->components_)
      if (auto* s = dynamic_cast<Script*>(c.get())) s->StopAllTasks();
}

// ---- Removal ----

void Engine::SweepRemovals() {
  if (!delayedRemovals_.empty()) {
    std::vector<DelayedRemoval> keep;
    for (auto& d : delayedRemovals_) {
      SceneNode* n = d.node.Get();
      if (!n) continue;
      if (d.due <= gameTime_ + kTimeEpsilon)
        MarkRemoved(*n);
      else
        keep.push_back(d);
    }
    delayedRemovals_.swap(keep);
  }
  // Removals may be requested while removing (destructors): loop until none is left.
  while (!componentRemovals_.empty() || !removals_.empty()) {
    ++hierarchyVersion_;
    std::vector<Ref<Component>> comps;
    comps.swap(componentRemovals_);
    for (const Ref<Component>& ref : comps) {
      Component* c = ref.Get();
      if (!c) continue;
      auto& list = c->node_->components_;
      auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == c; });
      if (it == list.end()) continue;
      std::unique_ptr<Component> owned = std::move(*it);
      list.erase(it);
      owned.reset();
    }
    std::vector<Ref<SceneNode>> nodes;
    nodes.swap(removals_);
    for (auto& r : nodes) {
      SceneNode* n = r.Get();
      if (!n) continue;
      std::unique_ptr<SceneNode> owned = TakeFromParent(*n);
      owned.reset();
    }
  }
  CompactHooks();
}

// ---- Scenes ----

void Engine::SetBuildList(std::vector<SceneSource> scenes) {
  buildList_ = std::move(scenes);
}

bool Engine::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) +
               " is not in the build list");
    return false;
  }
  requestedScene_ = buildIndex;
  if (!inFrame_ && creationDepth_ == 0) ApplySceneLoad();
  return true;
}

bool Engine::LoadScene(std::string_view name) {
  for (std::size_t i = 0; i < buildList_.size(); ++i)
    if (buildList_[i].name == name) return LoadScene(static_cast<int>(i));
  Log::Error("Scene \"" + std::string(name) + "\" is not in the build list");
  return false;
}

void Engine::DestroySceneNodes() {
  std::vector<std::unique_ptr<SceneNode>> keep;
  std::vector<std::unique_ptr<SceneNode>> drop;
  for (auto& r : roots_) (r->SurvivesSceneLoads() ? keep : drop).push_back(std::move(r));
  roots_ = std::move(keep);
  ++hierarchyVersion_;
  // Component removals of the old scene die with it; survivors keep theirs.
  std::erase_if(componentRemovals_, [](const Ref<Component>& ref) {
    const Component* c = ref.Get();
    return !c || !c->Node().SurvivesSceneLoads();
  });
  while (!drop.empty()) {
    std::unique_ptr<SceneNode> last = std::move(drop.back());
    drop.pop_back();
    last.reset();
  }
  CompactHooks();
}

void Engine::ApplySceneLoad() {
  if (requestedScene_ < 0) return;
  const int index = requestedScene_;
  requestedScene_ = -1;
  const SceneSource& source = buildList_[index];

  // Build the new scene away from the live one first: a broken file leaves the current scene.
  SceneBuilder builder(*this);
  std::string error;
  if (source.build) {
    source.build(builder);
  } else if (!ReadSceneFile(builder, source.file, error)) {
    lastLoadError_ = error;
    Log::Error("Scene \"" + source.name + "\" failed to load: " + error);
    return;
  }
  lastLoadError_.clear();
  for (auto& m : modules_) m->OnSceneUnload();
  DestroySceneNodes();
  sceneName_ = source.name;
  sceneIndex_ = index;
  builder.Commit();
}

// ---- Assets ----

std::shared_ptr<const void> Engine::CachedAsset(const std::string& key) const {
  auto it = assets_.find(key);
  return it == assets_.end() ? nullptr : it->second;
}

void Engine::CacheAsset(const std::string& key, std::shared_ptr<const void> asset) {
  if (asset)
    assets_[key] = std::move(asset);
  else
    assets_.erase(key);
}
