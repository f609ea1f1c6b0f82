// Navigation costs on a level-sized layout: three islands of 40 x 30 units joined by two
// bridges, each closed by a "Blok" obstacle, with scattered obstacles (rocks, piles).

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/random.h"
#include "platform/modules/engine_modules.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_markers.h"
#include "platform/nav/navigation_module.h"
#include "platform/physics/collider.h"
#include "platform/scene/engine.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

struct Level {
  std::unique_ptr<Engine> engine;
  NavigationModule* nav = nullptr;
  std::vector<SceneNode*> bloks;
  std::vector<NavAgent*> agents;

  explicit Level(NavMeshSettings settings = {}) : engine(std::make_unique<Engine>()) {
    Random::Seed(7);
    InstallEngineModules(*engine, {.input = std::nullopt, .navigation = settings});
    nav = engine->Module<NavigationModule>();
    Engine& e = *engine;
    auto walkable = [&](const char* name, Vec3 centre, Vec3 size) -> SceneNode& {
      SceneNode& n = e.CreateNode(name);
      n.SetPosition({centre.x, -size.y * 0.5f, centre.z});
      n.AddComponent<BoxCollider>().SetSize(size);
      n.AddComponent<NavWalkable>();
      return n;
    };
    auto obstacle = [&](const char* name, Vec3 centre, Vec3 size, SceneNode* parent) -> SceneNode& {
      SceneNode& n = e.CreateNode(name, parent);
      n.SetPosition(centre);
      n.AddComponent<NavObstacle>().size = size;
      return n;
    };
    for (int i = 0; i < 3; ++i)
      walkable("island", {0, 0, static_cast<float>(i) * 40.0f}, {40, 1, 30});
    for (int i = 0; i < 2; ++i) {
      const float z = 20.0f + static_cast<float>(i) * 40.0f;
      SceneNode& bridge = walkable("bridge", {0, 0, z}, {3, 1, 12});
      bloks.push_back(&obstacle("Blok", {0, 0.5f, z}, {3, 1, 0.6f}, &bridge));
    }
    for (int i = 0; i < 30; ++i) {
      const Vec3 at{Random::Range(-17.0f, 17.0f), 0.5f, Random::Range(-12.0f, 92.0f)};
      obstacle("rock", at, {1.2f, 1, 1.2f}, nullptr);
    }
    nav->UpdateMesh();
  }

  void AddAgents(int n) {
    for (int i = 0; i < n; ++i) {
      SceneNode& node = engine->CreateNode("agent");
      node.SetPosition({Random::Range(-15.0f, 15.0f), 0, Random::Range(-10.0f, 10.0f)});
      agents.push_back(&node.AddComponent<NavAgent>());
    }
    engine->Frame(kFrame);  // places them
  }

  // Gives every agent that stands still a new random goal on the first island.
  void Redirect() {
    for (NavAgent* a : agents)
      if (!a->HasDestination() || a->Arrived())
        a->SetDestination({Random::Range(-15.0f, 15.0f), 0, Random::Range(-10.0f, 10.0f)});
  }
};

// One full engine frame with 50 agents walking to goals (the navigation step dominates).
void BM_Frame50Agents(benchmark::State& state) {
  Level level;
  level.AddAgents(50);
  for (auto _ : state) {
    level.Redirect();
    level.engine->Frame(kFrame);
  }
  state.counters["tiles"] = level.nav->Stats().tilesTotal;
}
BENCHMARK(BM_Frame50Agents)->Unit(benchmark::kMicrosecond);

// 50 agents chasing a target that moves every frame (destination set each frame).
void BM_Frame50AgentsChasing(benchmark::State& state) {
  Level level;
  level.AddAgents(50);
  float t = 0.0f;
  for (auto _ : state) {
    t += kFrame;
    const Vec3 target{10.0f * std::sin(t), 0, 10.0f * std::cos(t)};
    for (NavAgent* a : level.agents) a->SetDestination(target);
    level.engine->Frame(kFrame);
  }
}
BENCHMARK(BM_Frame50AgentsChasing)->Unit(benchmark::kMicrosecond);

// A bridge's "Blok" shown or hidden: the frame that carves or reopens the mesh around it. Without
// the cache of built tiles (arg 0) every toggle builds its tiles; with it (1) both states of the
// tiles are kept after the first two toggles.
void BM_ObstacleToggleFrame(benchmark::State& state) {
  Level level({.tileCacheBytes = state.range(0) ? NavMeshSettings{}.tileCacheBytes : 0});
  level.AddAgents(50);
  bool active = true;
  for (auto _ : state) {
    active = !active;
    level.bloks[0]->SetActive(active);
    level.Redirect();
    level.engine->Frame(kFrame);
  }
  state.counters["tilesPerChange"] = level.nav->Stats().tilesBuilt;
}
BENCHMARK(BM_ObstacleToggleFrame)->ArgName("cache")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Hides every node of the level and brings the mesh up to date (untimed).
void HideLevel(benchmark::State& state, Level& level) {
  state.PauseTiming();
  for (const auto& n : level.engine->Roots()) n->SetActive(false);
  level.nav->UpdateMesh();
  for (const auto& n : level.engine->Roots()) n->SetActive(true);
  state.ResumeTiming();
}

// The whole level's mesh from nothing, as when a level is shown for the first time (no tile of
// it built before: the cache of built tiles is off).
void BM_FullLevelBuild(benchmark::State& state) {
  Level level({.tileCacheBytes = 0});
  for (auto _ : state) {
    HideLevel(state, level);
    level.nav->UpdateMesh();
  }
  state.counters["tiles"] = level.nav->Stats().tilesTotal;
}
BENCHMARK(BM_FullLevelBuild)->Unit(benchmark::kMillisecond);

// The same level shown again with the same shapes (the scene loaded again on a return home):
// every tile comes from the cache of built tiles.
void BM_FullLevelRebuildCached(benchmark::State& state) {
  Level level;
  for (auto _ : state) {
    HideLevel(state, level);
    level.nav->UpdateMesh();
  }
  state.counters["tiles"] = level.nav->Stats().tilesTotal;
  state.counters["fromCache"] = level.nav->Stats().tilesFromCache;
}
BENCHMARK(BM_FullLevelRebuildCached)->Unit(benchmark::kMillisecond);

// The frame in which the level is shown when a step builds at most 8 tiles (the rest follow).
void BM_LevelShowFrameBudgeted(benchmark::State& state) {
  Level level({.maxTilesPerStep = 8, .tileCacheBytes = 0});
  for (auto _ : state) {
    HideLevel(state, level);
    level.engine->Frame(kFrame);
    state.PauseTiming();
    level.nav->UpdateMesh();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LevelShowFrameBudgeted)->Unit(benchmark::kMillisecond);

}  // namespace
