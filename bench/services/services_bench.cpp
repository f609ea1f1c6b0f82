// The progress store on the game's hot paths: reads, sets inside a frame, the inventory's
// four-set four-read update, and whole frames with deliveries and their end-of-frame commit.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "game/construction/ui_manager.h"
#include "game/flow/progress_keys.h"
#include "game/game_classes.h"
#include "game/resources/player_inventory.h"
#include "platform/core/log.h"
#include "platform/scene/class_info.h"
#include "platform/scene/engine.h"
#include "platform/services/settings_store.h"
#include "platform/ui/text_label.h"

namespace {

// Runs `work` inside the per-frame hook.
class FrameWork : public Script {
 public:
  std::function<void()> work;
  void OnFrame() override {
    if (work) work();
  }
};

// A headless engine with a store in a fresh folder, the HUD labels and the inventory.
class StoreWorld {
 public:
  StoreWorld()
      : dir_(std::filesystem::temp_directory_path() /
             ("bricklands-bench-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    RegisterGameClasses();
    engine_ = std::make_unique<Engine>();
    store_ = &engine_->AddModule(SettingsStore::Open(dir_ / SettingsStore::kFileName));
    SceneNode& managers = engine_->CreateNode("Managers");
    UIManager& ui = managers.AddComponent<UIManager>();
    for (int i = 0; i < 5; ++i)
      ui.textRessourcesCount.push_back(&engine_->CreateNode("Count").AddComponent<TextLabel>());
    inventory_ = &managers.AddComponent<PlayerInventory>();
    work_ = &engine_->CreateNode("Work").AddComponent<FrameWork>();
    engine_->Frame(kFrame);  // the inventory's first frame loads the four entries
  }
  ~StoreWorld() {
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  static constexpr float kFrame = 1.0f / 60.0f;
  Engine& engine() { return *engine_; }
  SettingsStore& store() { return *store_; }
  PlayerInventory& inventory() { return *inventory_; }
  // Runs one frame whose per-frame hook does `work`.
  void FrameDoing(std::function<void()> work) {
    work_->work = std::move(work);
    engine_->Frame(kFrame);
    work_->work = nullptr;
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<Engine> engine_;
  SettingsStore* store_ = nullptr;
  PlayerInventory* inventory_ = nullptr;
  FrameWork* work_ = nullptr;
};

void BM_StoreGet(benchmark::State& state) {
  StoreWorld w;
  w.store().Set(ProgressKeys::Item(3), 9);
  for (auto _ : state) benchmark::DoNotOptimize(w.store().Get(ProgressKeys::kLevelDisplay, 0));
}
BENCHMARK(BM_StoreGet);

// A set inside a frame only records the value; the commit comes at the frame's end.
void BM_StoreSetInFrame(benchmark::State& state) {
  StoreWorld w;
  w.FrameDoing([&] {
    int value = 0;
    for (auto _ : state) w.store().Set(ProgressKeys::kAdditioner, ++value);
  });
}
BENCHMARK(BM_StoreSetInFrame);

// A set outside a frame (tools, tests) commits before it returns.
void BM_StoreSetOutsideFrame(benchmark::State& state) {
  StoreWorld w;
  int value = 0;
  for (auto _ : state) w.store().Set(ProgressKeys::kAdditioner, ++value);
}
BENCHMARK(BM_StoreSetOutsideFrame)->Unit(benchmark::kMicrosecond);

// PlayerInventory.UpdateUIText: four sets and four reads, with and without the HUD labels.
void BM_UpdateUIText(benchmark::State& state) {
  StoreWorld w;
  const bool updateUI = state.range(0) != 0;
  w.FrameDoing([&] {
    for (auto _ : state) {
      ++w.inventory().ressourceItems[0].quantity;
      w.inventory().UpdateUIText(updateUI);
    }
  });
}
BENCHMARK(BM_UpdateUIText)->Arg(0)->Arg(1);

// The end-of-frame commit of one delivery's sets (four inventory keys and the building's
// delivered quantity).
void BM_CommitOfADelivery(benchmark::State& state) {
  StoreWorld w;
  int value = 0;
  w.FrameDoing([&] {
    for (auto _ : state) {
      state.PauseTiming();
      ++value;
      for (int type : {0, 1, 3, 4}) w.store().Set(ProgressKeys::Item(type), value);
      w.store().Set(ProgressKeys::BuildingQuantity(0), value);
      state.ResumeTiming();
      w.store().Commit();
    }
  });
}
BENCHMARK(BM_CommitOfADelivery)->Unit(benchmark::kMicrosecond);

// A whole frame with `n` deliveries (inventory update and building quantity each) and its
// commit: what the store adds to a frame of the game.
void BM_FrameWithDeliveries(benchmark::State& state) {
  StoreWorld w;
  const int deliveries = static_cast<int>(state.range(0));
  int value = 0;
  for (auto _ : state) {
    w.FrameDoing([&] {
      for (int i = 0; i < deliveries; ++i) {
        ++w.inventory().ressourceItems[0].quantity;
        w.inventory().UpdateUIText(false);
        w.store().Set(ProgressKeys::BuildingQuantity(0), ++value);
      }
    });
  }
}
BENCHMARK(BM_FrameWithDeliveries)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// The tail of a long session: 20,000 frames, each with one delivery, timed one by one. A frame
// of a phone game has no room for a stall of the disk, so the counters are the 99.9th
// percentile and the worst frame (goal: both under 0.5 ms), beside the median, and the size
// the log (the -wal) reached, which must stay bounded. The argument is the number of frames
// between two scene loads (0: none in the whole session); a load's own frame builds a scene
// and is not among the timed ones, its checkpoint goes with it. The second is the time from
// one frame's start to the next's, in microseconds (0: back to back, about a hundred times a
// game's rate; a game's is 16,667): the checkpointer's thread copies the log back while the
// frames commit, and kept_for_next counts the frames whose commit met its restart write.
void BM_FrameTailWithDeliveries(benchmark::State& state) {
  StoreWorld w;
  const long loadEvery = state.range(0);
  const auto gap = std::chrono::microseconds(state.range(1));
  auto next = std::chrono::steady_clock::now();
  std::vector<double> micros;
  micros.reserve(static_cast<std::size_t>(state.max_iterations));
  int value = 0;
  long kept = 0;  // frames whose commit met the checkpointer's restart write
  for (auto _ : state) {
    if (gap.count() > 0) {
      state.PauseTiming();
      next += gap;
      std::this_thread::sleep_until(next);
      state.ResumeTiming();
    }
    const auto start = std::chrono::steady_clock::now();
    w.FrameDoing([&] {
      ++w.inventory().ressourceItems[0].quantity;
      w.inventory().UpdateUIText(false);
      w.store().Set(ProgressKeys::BuildingQuantity(0), ++value);
    });
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
    if (w.store().HasPending()) ++kept;
    if (loadEvery > 0 && static_cast<long>(micros.size()) % loadEvery == 0) {
      state.PauseTiming();
      w.store().OnSceneUnload();
      state.ResumeTiming();
    }
  }
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) {
    return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))];
  };
  state.counters["p50_us"] = at(0.5);
  state.counters["p99.9_us"] = at(0.999);
  state.counters["worst_us"] = micros.back();
  state.counters["over_500us"] =
      static_cast<double>(micros.end() - std::upper_bound(micros.begin(), micros.end(), 500.0));
  state.counters["kept_for_next"] = static_cast<double>(kept);
  // SQLite reuses the -wal from its start and never shrinks it: its size is its largest.
  w.store().WaitForCheckpoints();
  std::filesystem::path log = w.store().File();
  log += "-wal";
  std::error_code ec;
  state.counters["wal_MB"] = static_cast<double>(std::filesystem::file_size(log, ec)) / 1e6;
}
BENCHMARK(BM_FrameTailWithDeliveries)
    ->Args({0, 0})
    ->Args({1000, 0})
    ->Args({0, 2000})
    ->Iterations(20'000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
