// A battle on a level's ground (the start island, two bridge decks and the 24 x 24 arena), with
// the game's enemy and soldier templates and the character walking a circle in the arena, stepped
// headless at 1/60 s: the cost of one whole engine frame (scripts, contacts, queries, navigation
// and tweens), its median and 99th percentile over ten seconds of battle.
//
// BM_Melee keeps both sides alive (health beyond reach), so that the same crowd fights for the
// whole window: 60 fighters (20 enemies, 40 soldiers) as a level's bridges can release, then 100,
// 200 and 300 (100 enemies, 200 soldiers) for growth. BM_Battle plays the templates' values, 20
// enemies against 40 soldiers: the sides thin out as they die.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/combat/ennemi.h"
#include "game/combat/ennemi_kill_counter.h"
#include "game/combat/soldier.h"
#include "game/game_classes.h"
#include "game/resources/player_controller.h"
#include "game/resources/player_data.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/modules/engine_modules.h"
#include "platform/nav/nav_classes.h"
#include "platform/nav/nav_markers.h"
#include "platform/nav/navigation_module.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_classes.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"
#include "platform/scene/node_template.h"
#include "platform/ui/ui_image.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Counts the enemies' deaths in the level manager's place.
class KillTally : public Script, public EnnemiKillCounter {
 public:
  int kills = 0;
  void CheckEnnemisLife() override { ++kills; }
};
constexpr int kWindowFrames = 600;
// The arena's centre, where the character walks its circle.
constexpr Vec3 kArena{-18, 0, 0};

struct Battle {
  std::filesystem::path dataDir;
  std::unique_ptr<Engine> engine;
  Ref<SceneNode> player;
  Ref<KillTally> tally;
  std::vector<Ref<Ennemi>> enemies;
  std::vector<Ref<Soldier>> soldiers;
  float angle = 0.0f;

  Battle(int enemyCount, int soldierCount, bool durable)
      : dataDir(std::filesystem::temp_directory_path() / "bricklands-battle-bench"),
        engine(std::make_unique<Engine>()) {
    Random::Seed(7);
    RegisterGameClasses();
    RegisterPhysicsClasses();
    RegisterNavClasses();
    std::filesystem::remove_all(dataDir);
    std::filesystem::create_directories(dataDir);
    // The crowd is sized for the largest battle (301 agents with the character).
    NavMeshSettings navigation;
    navigation.maxAgents = 512;
    InstallEngineModules(
        *engine,
        {.input = std::nullopt, .navigation = navigation, .store = dataDir / "settings.db"});
    Engine& e = *engine;
    tally = &e.CreateNode("LevelManager").AddComponent<KillTally>();
    auto walkable = [&](const char* name, Vec3 centre, Vec3 size) {
      SceneNode& n = e.CreateNode(name);
      n.SetPosition({centre.x, -size.y * 0.5f, centre.z});
      n.AddComponent<BoxCollider>().SetSize(size);
      n.AddComponent<NavWalkable>();
    };
    walkable("StartIsland", {8, 0, 0}, {16, 1, 24});
    walkable("ArenaIsland", {-18, 0, 0}, {24, 1, 24});
    walkable("DeckL", {-3, 0, -6}, {6, 1, 3});
    walkable("DeckR", {-3, 0, 6}, {6, 1, 3});

    SceneNode& p = e.CreateNode("Player");
    p.SetTag("Player");
    p.SetPosition(kArena + Vec3{3, 0, 0});
    PlayerData& data = p.AddComponent<PlayerData>();
    data.maxLife = data.life = 1e9f;
    data.lifeBar = &e.CreateNode("LifeBar").AddComponent<UiImage>();
    p.AddComponent<PlayerController>();
    CapsuleCollider& capsule = p.AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.4f);
    capsule.SetHeight(1.8f);
    capsule.SetCenter({0, 0.9f, 0});
    p.AddComponent<Rigidbody>().SetKinematic(true);
    p.AddComponent<NavAgent>().radius = 0.3f;
    player = &p;

    std::string error;
    auto enemy = NodeTemplate::LoadAsset("Prefabs/Characters/Ennemi", error);
    auto soldier = NodeTemplate::LoadAsset("Prefabs/Characters/Soldier", error);
    if (!enemy || !soldier) throw std::runtime_error(error);
    for (int i = 0; i < enemyCount; ++i) {
      const Vec3 at{Random::Range(-29.0f, -7.0f), 0, Random::Range(-11.0f, 11.0f)};
      Ennemi& en = *enemy->Instantiate(at)->GetComponent<Ennemi>();
      if (durable) en.maxHealth = 1e9f;
      enemies.push_back(&en);
    }
    for (int i = 0; i < soldierCount; ++i) {
      const float a = Random::Range(0.0f, 6.2832f);
      const float r = Random::Range(1.0f, 8.0f);
      const Vec3 at = kArena + Vec3{r * std::cos(a), 0, r * std::sin(a)};
      Soldier& s = *soldier->Instantiate(at)->GetComponent<Soldier>();
      if (durable) s.health = 1e9f;
      soldiers.push_back(&s);
    }
    // Builds the mesh and places the agents; then every enemy looks for its nearest foe, as
    // the character's first pass through its volume would make it.
    for (int i = 0; i < 3; ++i) Frame();
    for (const auto& en : enemies) en->SearchNearestCharacter(capsule);
  }

  // One frame, the character walking a circle of radius 3 at 1.5 units per second.
  void Frame() {
    SceneNode& p = *player.Get();
    angle += 0.5f * kFrame;
    const Vec3 next = kArena + Vec3{3 * std::cos(angle), 0, 3 * std::sin(angle)};
    p.SetRotation(Quat::LookRotation(next - p.Position()));
    p.SetPosition(next);
    engine->Frame(kFrame);
  }

  ~Battle() {
    engine.reset();
    std::filesystem::remove_all(dataDir);
  }

  int Alive() const {
    int n = 0;
    for (const auto& en : enemies) n += en && !en->isDead;
    for (const auto& s : soldiers) n += s && s->canMove;
    return n;
  }
};

double Percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
  return v[i];
}

void RunWindow(benchmark::State& state, int enemyCount, int soldierCount, bool durable) {
  int errors = 0;
  ScopedLogSink sink([&](const LogEntry& entry) {
    if (entry.level != LogLevel::Error) return;
    if (errors++ == 0) std::fprintf(stderr, "first error: %s\n", entry.message.c_str());
  });
  std::vector<double> costs;
  int aliveAtEnd = 0;
  int kills = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Battle battle(enemyCount, soldierCount, durable);
    costs.clear();
    costs.reserve(kWindowFrames);
    state.ResumeTiming();
    for (int f = 0; f < kWindowFrames; ++f) {
      const auto t0 = std::chrono::steady_clock::now();
      battle.Frame();
      const std::chrono::duration<double, std::micro> dt = std::chrono::steady_clock::now() - t0;
      costs.push_back(dt.count());
    }
    state.PauseTiming();
    aliveAtEnd = battle.Alive();
    kills = battle.tally->kills;
    state.ResumeTiming();
  }
  state.counters["median_us"] = Percentile(costs, 0.5);
  state.counters["p99_us"] = Percentile(costs, 0.99);
  state.counters["alive"] = aliveAtEnd;
  state.counters["kills"] = kills;
  state.counters["errors"] = errors;
}

void BM_Melee(benchmark::State& state) {
  const auto fighters = static_cast<int>(state.range(0));
  const int enemyCount = fighters / 3;
  RunWindow(state, enemyCount, fighters - enemyCount, /*durable=*/true);
}
BENCHMARK(BM_Melee)
    ->ArgName("fighters")
    ->Arg(60)
    ->Arg(100)
    ->Arg(200)
    ->Arg(300)
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

void BM_Battle(benchmark::State& state) {
  RunWindow(state, 20, 40, /*durable=*/false);
}
BENCHMARK(BM_Battle)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace
