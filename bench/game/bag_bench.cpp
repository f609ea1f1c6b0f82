// One bag addition (a pickup calls it 3 to 20 times per piece) against the count already in the
// bag: its cost follows the stack's size, not the count.

#include <benchmark/benchmark.h>

#include "game/construction/ui_manager.h"
#include "game/game_classes.h"
#include "game/resources/player_bag.h"
#include "game/resources/player_data.h"
#include "platform/scene/class_info.h"
#include "platform/scene/engine.h"
#include "platform/ui/text_label.h"

namespace {

// The character with its data and a bag of five stacks, the iron-ore one holding 20 visuals as
// in the game scene, and the HUD's five labels.
struct BagWorld {
  Engine engine;
  PlayerBag* bag = nullptr;

  BagWorld() {
    RegisterGameClasses();
    UIManager& ui = engine.CreateNode("HUD").AddComponent<UIManager>();
    for (int i = 0; i < 5; ++i)
      ui.textRessourcesCount.push_back(&engine.CreateNode("Count").AddComponent<TextLabel>());
    SceneNode& player = engine.CreateNode("Player");
    PlayerData& data = player.AddComponent<PlayerData>();
    engine.CreateNode("Model", &player);
    SceneNode& bagNode = engine.CreateNode("Bag", &player);
    bag = &bagNode.AddComponent<PlayerBag>();
    bag->SetEnabled(false);
    bag->playerData = &data;
    bag->currentRessource = RessourceManager::IRON_ORE;
    for (int t = 0; t < 5; ++t) {
      SceneNode& stack = engine.CreateNode("Stack", &bagNode);
      for (int i = 0; t == 3 && i < 20; ++i) engine.CreateNode("Piece", &stack).SetActive(false);
    }
  }
};

void BM_BagAddRes(benchmark::State& state) {
  BagWorld w;
  const auto count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    w.bag->resCount = count;
    w.bag->AddRes();
    benchmark::DoNotOptimize(w.bag->resCount);
  }
}
BENCHMARK(BM_BagAddRes)->Arg(0)->Arg(10)->Arg(10'000)->Arg(10'000'000)->Arg(2'000'000'000);

}  // namespace
