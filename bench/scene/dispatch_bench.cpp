// Cost of the frame's hook dispatch against a plain loop of virtual calls over the same
// scripts, and of starting and finishing many delayed calls.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "library/script_extensions.h"
#include "platform/core/log.h"
#include "platform/scene/engine.h"

namespace {

struct Spinner : Script {
  float angle = 0.0f;
  void OnFrame() override { angle += 1.0f; }
};

constexpr int kNodes = 10'000;
constexpr float kFrame = 1.0f / 60.0f;

// kNodes root nodes with one Spinner each; returns the scripts.
std::vector<Script*> SpawnSpinners(Engine& engine) {
  std::vector<Script*> scripts;
  scripts.reserve(kNodes);
  for (int i = 0; i < kNodes; ++i)
    scripts.push_back(&engine.CreateNode("n").AddComponent<Spinner>());
  return scripts;
}

// Time per script and iteration.
benchmark::Counter PerScript() {
  return benchmark::Counter(
      static_cast<double>(kNodes),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_EngineFrameDispatch(benchmark::State& state) {
  Engine engine;
  SpawnSpinners(engine);
  engine.Frame(kFrame);  // first-frame hooks out of the way
  for (auto _ : state) engine.Frame(kFrame);
  state.counters["ns_per_hook"] = PerScript();
}
BENCHMARK(BM_EngineFrameDispatch)->Unit(benchmark::kMicrosecond);

void BM_PlainVirtualLoop(benchmark::State& state) {
  Engine engine;
  const std::vector<Script*> scripts = SpawnSpinners(engine);
  for (auto _ : state) {
    for (Script* s : scripts) s->OnFrame();
    benchmark::ClobberMemory();
  }
  state.counters["ns_per_hook"] = PerScript();
}
BENCHMARK(BM_PlainVirtualLoop)->Unit(benchmark::kMicrosecond);

// Both sides in the same run, frame by frame, over the same scripts: one engine frame, then one
// plain loop of virtual calls. Reports the ratio of the two totals.
void BM_DispatchOverPlainLoop(benchmark::State& state) {
  Engine engine;
  const std::vector<Script*> scripts = SpawnSpinners(engine);
  engine.Frame(kFrame);
  using Clock = std::chrono::steady_clock;
  Clock::duration frames{}, plain{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    engine.Frame(kFrame);
    const auto t1 = Clock::now();
    for (Script* s : scripts) s->OnFrame();
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    frames += t1 - t0;
    plain += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
  }
  const double calls = static_cast<double>(state.iterations()) * kNodes;
  state.counters["frame_ns_per_script"] =
      std::chrono::duration<double, std::nano>(frames).count() / calls;
  state.counters["plain_ns_per_call"] =
      std::chrono::duration<double, std::nano>(plain).count() / calls;
  state.counters["ratio"] =
      std::chrono::duration<double>(frames).count() / std::chrono::duration<double>(plain).count();
}
BENCHMARK(BM_DispatchOverPlainLoop)->UseManualTime()->Unit(benchmark::kMicrosecond);

// 100,000 delayed calls started on one script, then the frame that runs them all.
void BM_DelayedCalls(benchmark::State& state) {
  constexpr int kCalls = 100'000;
  Engine engine;
  Spinner& s = engine.CreateNode("n").AddComponent<Spinner>();
  int fired = 0;
  for (auto _ : state) {
    for (int i = 0; i < kCalls; ++i)
      ScriptExtensions::Invoke(
          s, [&fired] { ++fired; }, 0.0f);
    engine.Frame(kFrame);
  }
  benchmark::DoNotOptimize(fired);
  state.counters["ns_per_call"] = benchmark::Counter(
      static_cast<double>(kCalls),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DelayedCalls)->Unit(benchmark::kMillisecond);

}  // namespace
