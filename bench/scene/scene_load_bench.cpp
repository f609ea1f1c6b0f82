// Cost of loading scene files: a scene of empty nodes (time per node, the heap bytes each loaded
// node keeps and the peak while it loads), and a scene built from many instances of a template.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "bench/library/alloc_counter.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace {

// A temporary assets folder with one scene (and its templates), removed at the end.
class Assets {
 public:
  explicit Assets(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() /
             ("bricklands-bench-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_ / "Scenes");
    std::filesystem::create_directories(dir_ / "Prefabs");
  }
  ~Assets() { std::filesystem::remove_all(dir_); }
  void Write(const std::string& asset, const std::string& text) const {
    std::ofstream(dir_ / (asset + ".json"), std::ios::binary) << text;
  }
  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

// `count` copies of `node` as the scene's nodes.
std::string SceneOf(const std::string& node, int count) {
  std::string text = "{\"nodes\": [";
  for (int i = 0; i < count; ++i) text += (i ? "," : "") + node;
  return text + "]}";
}

// Loads the scene "Bench" once with the heap counted, then times loads of it. Reports the time
// per node, the bytes each loaded node keeps on the heap (the scene alive) and the peak of
// heap bytes during a load, per node.
void LoadScene(benchmark::State& state, const Assets& assets, int nodes) {
  LogCapture quiet;
  Engine engine(EngineSettings{.assetsDir = assets.Dir(), .fixedStep = 0.02f});
  engine.SetBuildList({{.name = "Bench", .file = "Scenes/Bench", .build = {}}});
  const std::int64_t before = alloc_counter::LiveBytes();
  alloc_counter::ResetPeak();
  engine.LoadScene("Bench");
  if (!engine.LastLoadError().empty()) {
    state.SkipWithError(engine.LastLoadError().c_str());
    return;
  }
  const std::int64_t kept = alloc_counter::LiveBytes() - before;
  const std::int64_t peak = alloc_counter::PeakBytes() - before;
  for (auto _ : state) engine.LoadScene("Bench");
  state.counters["bytes_per_node"] = static_cast<double>(kept) / nodes;
  state.counters["peak_bytes_per_node"] = static_cast<double>(peak) / nodes;
  state.counters["sizeof_node"] = sizeof(SceneNode);
  state.counters["ns_per_node"] =
      benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_LoadEmptyNodes(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  Assets assets("empty");
  assets.Write("Scenes/Bench", SceneOf("{}", nodes));
  LoadScene(state, assets, nodes);
}
BENCHMARK(BM_LoadEmptyNodes)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A template of a root with nine named, placed children, instantiated `range(0)` times.
void BM_LoadTemplateInstances(benchmark::State& state) {
  const int instances = static_cast<int>(state.range(0));
  Assets assets("template");
  std::string children;
  for (int i = 0; i < 9; ++i)
    children += std::string(i ? "," : "") + "{\"name\": \"Part" + std::to_string(i) +
                "\", \"position\": [" + std::to_string(i) + ", 0, 1]}";
  assets.Write("Prefabs/Crate",
               "{\"root\": {\"name\": \"Crate\", \"children\": [" + children + "]}}");
  assets.Write("Scenes/Bench",
               SceneOf("{\"template\": \"Prefabs/Crate\", \"position\": [1, 2, 3]}", instances));
  LoadScene(state, assets, instances * 10);
}
BENCHMARK(BM_LoadTemplateInstances)->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
