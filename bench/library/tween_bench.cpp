// Running tweens per frame against a plain loop doing the same writes, the heap they hold, the
// allocations they make per frame, and the cost of one facade call.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/library/alloc_counter.h"
#include "library/quento.h"
#include "library/task_host.h"
#include "platform/core/coroutine.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/scene/engine.h"

namespace {

using QuentoUtilities::Quento;

constexpr float kFrame = 1.0f / 60.0f;
// Long enough that no tween ends while a benchmark runs.
constexpr float kLongDuration = 1.0e6f;

// A headless engine with `n` root nodes, one frame in so that the frame time is set.
struct World {
  explicit World(int n) {
    Log::SetSink([](const LogEntry&) {});
    engine = std::make_unique<Engine>();
    nodes.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      SceneNode& node = engine->CreateNode("N");
      node.SetPosition(Vec3(static_cast<float>(i), 0, 0));
      nodes.push_back(&node);
    }
    engine->Frame(kFrame);
    TaskHost::Instance();
  }
  std::unique_ptr<Engine> engine;
  std::vector<SceneNode*> nodes;
};

void PerTweenCounters(benchmark::State& state, int n, std::int64_t heapBefore,
                      std::int64_t heapRunning, std::uint64_t allocsInLoop) {
  state.counters["ns_per_tween"] = benchmark::Counter(
      static_cast<double>(n) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["heap_B_per_tween"] =
      static_cast<double>(heapRunning - heapBefore) / static_cast<double>(n);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocsInLoop) / static_cast<double>(state.iterations());
}

// Runs frames of `world` with the tweens that `start` puts on each node.
template <class Start>
void RunTweens(benchmark::State& state, Start start) {
  const int n = static_cast<int>(state.range(0));
  World world(n);
  const std::int64_t before = alloc_counter::LiveBytes();
  for (SceneNode* node : world.nodes) start(node);
  // A few frames so that the scheduler's queues reach their running size.
  for (int i = 0; i < 4; ++i) world.engine->Frame(kFrame);
  const std::int64_t running = alloc_counter::LiveBytes();
  std::uint64_t allocs = 0;
  for (auto _ : state) {
    const std::uint64_t a = alloc_counter::Allocations();
    world.engine->Frame(kFrame);
    allocs += alloc_counter::Allocations() - a;
  }
  PerTweenCounters(state, n, before, running, allocs);
  if (TaskHost::Instance()->TaskCount() != static_cast<std::size_t>(n))
    state.SkipWithError("a tween ended during the run");
}

void BM_PositionTweens(benchmark::State& state) {
  RunTweens(state, [](SceneNode* node) {
    Quento::Position(node, node->Position() + Vec3(0, 10, 0), kLongDuration);
  });
}

// The plain side: the same positions a Position tween writes, lerped by hand into the nodes.
class PlainLerps {
 public:
  explicit PlainLerps(const std::vector<SceneNode*>& nodes) {
    lerps_.reserve(nodes.size());
    for (SceneNode* node : nodes)
      lerps_.push_back({node, node->Position(), node->Position() + Vec3(0, 10, 0), 0.0f});
  }
  // One frame's writes.
  void Step() {
    for (Lerp& l : lerps_) {
      l.t = std::min(l.t + kFrame / kLongDuration, 1.0f);
      l.node->SetPosition(Vec3::Lerp(l.start, l.end, l.t));
    }
  }

 private:
  struct Lerp {
    SceneNode* node;
    Vec3 start, end;
    float t;
  };
  std::vector<Lerp> lerps_;
};

// The same positions written by hand into the same nodes, once per frame.
void BM_PlainLerpLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  World world(n);
  PlainLerps plain(world.nodes);
  std::uint64_t allocs = 0;
  for (auto _ : state) {
    const std::uint64_t a = alloc_counter::Allocations();
    plain.Step();
    benchmark::ClobberMemory();
    allocs += alloc_counter::Allocations() - a;
  }
  state.counters["ns_per_tween"] = benchmark::Counter(
      static_cast<double>(n) * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocs) / static_cast<double>(state.iterations());
}

// Both sides in the same run, frame by frame, on the same nodes: each iteration times one frame
// of `side` (named `sideName` in the counters), then one pass of the plain loop that lerps the
// same positions into the same nodes. Reports the ratio of the two totals, which machine noise
// hits on both sides.
template <class Side>
void TimeAgainstPlainLoop(benchmark::State& state, PlainLerps& lerps, const char* sideName,
                          Side side) {
  using Clock = std::chrono::steady_clock;
  Clock::duration sideTime{}, plainTime{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    side();
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    lerps.Step();
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    sideTime += t1 - t0;
    plainTime += t2 - t1;
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
  }
  const double perNode = static_cast<double>(state.iterations()) * state.range(0);
  state.counters[sideName] = std::chrono::duration<double, std::nano>(sideTime).count() / perNode;
  state.counters["plain_ns"] =
      std::chrono::duration<double, std::nano>(plainTime).count() / perNode;
  state.counters["ratio"] = std::chrono::duration<double>(sideTime).count() /
                            std::chrono::duration<double>(plainTime).count();
}

// n Position tweens, one frame of the engine at a time.
void BM_PositionTweensOverPlainLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  World world(n);
  PlainLerps lerps(world.nodes);
  for (SceneNode* node : world.nodes)
    Quento::Position(node, node->Position() + Vec3(0, 10, 0), kLongDuration);
  for (int i = 0; i < 4; ++i) world.engine->Frame(kFrame);
  TimeAgainstPlainLoop(state, lerps, "tween_ns", [&] { world.engine->Frame(kFrame); });
}

// The floor the scheduler is measured against: one bare coroutine per node, resumed once per
// frame by a plain loop over their handles, doing the same lerp and write as the tween (with a
// raw node pointer and no scheduler).
struct BareRoutine {
  struct promise_type {
    BareRoutine get_return_object() {
      return BareRoutine{coro::coroutine_handle<promise_type>::from_promise(*this)};
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() {}
  };
  coro::coroutine_handle<promise_type> handle;
};

BareRoutine LerpRoutine(SceneNode* node, Vec3 start, Vec3 end) {
  float t = 0.0f;
  while (true) {
    t = std::min(t + Time::FrameTime() / kLongDuration, 1.0f);
    node->SetPosition(Vec3::Lerp(start, end, t));
    co_await coro::suspend_always{};
  }
}

void BM_BareCoroutinesOverPlainLoop(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  World world(n);
  PlainLerps lerps(world.nodes);
  std::vector<coro::coroutine_handle<BareRoutine::promise_type>> routines;
  for (SceneNode* node : world.nodes)
    routines.push_back(
        LerpRoutine(node, node->Position(), node->Position() + Vec3(0, 10, 0)).handle);
  TimeAgainstPlainLoop(state, lerps, "bare_ns", [&] {
    for (auto h : routines) h.resume();
  });
  for (auto h : routines) h.destroy();
}

void BM_BounceTweens(benchmark::State& state) {
  RunTweens(state, [](SceneNode* node) {
    Quento::Bounce(node, Vec3(2, 2, 2), kLongDuration, kLongDuration);
  });
}

void BM_ShakingTweens(benchmark::State& state) {
  RunTweens(state,
            [](SceneNode* node) { Quento::Shaking(node, Vec3(1, 1, 1), 0.8f, 5, kLongDuration); });
}

// One facade call: build the operation, start its task on the host, run its first step.
void BM_FacadeCall(benchmark::State& state) {
  constexpr int kBatch = 1000;
  World world(kBatch);
  std::uint64_t allocs = 0;
  for (auto _ : state) {
    const std::uint64_t a = alloc_counter::Allocations();
    for (SceneNode* node : world.nodes) Quento::Position(node, Vec3(0, 10, 0), 0.5f);
    allocs += alloc_counter::Allocations() - a;
    state.PauseTiming();
    TaskHost::StopAll();
    state.ResumeTiming();
  }
  state.counters["ns_per_call"] = benchmark::Counter(
      kBatch * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_call"] =
      static_cast<double>(allocs) / static_cast<double>(state.iterations() * kBatch);
}

}  // namespace

BENCHMARK(BM_PositionTweens)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainLerpLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PositionTweensOverPlainLoop)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareCoroutinesOverPlainLoop)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BounceTweens)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShakingTweens)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FacadeCall)->Unit(benchmark::kMicrosecond);
