// Cost of one physics step with N moving bodies carrying trigger colliders in a field of
// static triggers, contact dispatch included. The field grows with N, so the density of
// contacts stays the same and the cost should grow linearly.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/log.h"
#include "platform/modules/engine_modules.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/engine.h"

namespace {

// Counts the contact calls of its node.
struct ContactCounter : Script {
  long calls = 0;
  void OnContactBegin(Collider&) override { ++calls; }
  void OnContactContinue(Collider&) override { ++calls; }
  void OnContactEnd(Collider&) override { ++calls; }
};

struct Mover {
  SceneNode* node;
  float cx, cz, phase;
};

// N movers and N static zones in one engine; `move` advances the movers by one step.
struct Field {
  explicit Field(int n) : engine(Settings()) {
    InstallEngineModules(engine, {.input = std::nullopt, .navigation = std::nullopt});
    // Static triggers on a grid 3 units apart, as many as movers.
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    const float spacing = 3.0f;
    for (int i = 0; i < n; ++i) {
      SceneNode& zone = engine.CreateNode("Zone");
      zone.SetPosition({(i % side) * spacing, 0, (i / side) * spacing});
      auto& box = zone.AddComponent<BoxCollider>();
      box.SetSize({1.5f, 1, 1.5f});
      box.SetTrigger(true);
    }
    // Kinematic movers with trigger spheres, circling between the zones.
    for (int i = 0; i < n; ++i) {
      SceneNode& node = engine.CreateNode("Mover");
      auto& sphere = node.AddComponent<SphereCollider>();
      sphere.SetRadius(0.4f);
      sphere.SetTrigger(true);
      node.AddComponent<Rigidbody>().SetKinematic(true);
      counters.push_back(&node.AddComponent<ContactCounter>());
      movers.push_back({&node, (i % side) * spacing + 1.5f, (i / side) * spacing,
                        static_cast<float>(i) * 0.37f});
    }
    for (int i = 0; i < 5; ++i) {  // warm up: the broadphase settles, pairs begin
      Move();
      engine.Frame(0.02f);
    }
  }
  static EngineSettings Settings() {
    EngineSettings s;
    s.fixedStep = 0.02f;
    return s;
  }
  void Move() {
    t += 0.02f;
    for (const Mover& m : movers)
      m.node->SetPosition({m.cx + 1.5f * std::cos(t * 2.0f + m.phase), 0,
                           m.cz + 1.5f * std::sin(t * 2.0f + m.phase)});
  }
  long Calls() const {
    long total = 0;
    for (auto* c : counters) total += c->calls;
    return total;
  }

  Engine engine;
  std::vector<Mover> movers;
  std::vector<ContactCounter*> counters;
  float t = 0.0f;
};

// One physics step, kept out of line so that an instruction count (callgrind's
// --toggle-collect) can take the timed steps alone.
[[gnu::noinline]] void TimedStep(PhysicsWorld& physics) {
  physics.OnPhysicsStep(0.02f);
}

// The physics module's step alone (sync, simulation, contacts and their dispatch); the movers
// are moved outside the timing.
void BM_PhysicsStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Field field(n);
  PhysicsWorld& physics = *PhysicsWorld::Of(field.engine);
  const long before = field.Calls();
  for (auto _ : state) {
    state.PauseTiming();
    field.Move();
    state.ResumeTiming();
    TimedStep(physics);
  }
  state.counters["contactCallsPerStep"] =
      static_cast<double>(field.Calls() - before) / static_cast<double>(state.iterations());
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : 0.5 * (v[m - 1] + v[m]);
}

// The median time of `steps` physics steps of a fresh field of n movers, in microseconds.
double MedianStepMicros(int n, int steps) {
  Field field(n);
  PhysicsWorld& physics = *PhysicsWorld::Of(field.engine);
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(steps));
  for (int i = 0; i < steps; ++i) {
    field.Move();
    const auto start = std::chrono::steady_clock::now();
    TimedStep(physics);
    const auto end = std::chrono::steady_clock::now();
    times.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  return Median(std::move(times));
}

// Growth of the step from 1,000 to 10,000 movers (linear would be 10): rounds that each time
// both sizes one right after the other, alternating which goes first, so that what other
// programs do to the shared machine falls on both. Each round gives the ratio of its two
// median step times; the counters are the median of the rounds' ratios with the lowest and
// highest, and the median step times of the two sizes.
void BM_PhysicsStepGrowth(benchmark::State& state) {
  constexpr int kRounds = 9;
  std::vector<double> ratios, small, large;
  for (auto _ : state) {
    for (int r = 0; r < kRounds; ++r) {
      double s = 0, l = 0;
      if (r % 2 == 0) {
        s = MedianStepMicros(1000, 300);
        l = MedianStepMicros(10000, 60);
      } else {
        l = MedianStepMicros(10000, 60);
        s = MedianStepMicros(1000, 300);
      }
      small.push_back(s);
      large.push_back(l);
      ratios.push_back(l / s);
    }
  }
  state.counters["growth"] = Median(ratios);
  state.counters["growthLowest"] = *std::min_element(ratios.begin(), ratios.end());
  state.counters["growthHighest"] = *std::max_element(ratios.begin(), ratios.end());
  state.counters["us1000"] = Median(small);
  state.counters["us10000"] = Median(large);
}

// A whole engine frame holding one physics step, the movers' writes and every script hook.
void BM_FrameWithPhysics(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Field field(n);
  for (auto _ : state) {
    field.Move();
    field.engine.Frame(0.02f);
  }
}

// Repeated, with the fastest repetition shown beside the mean and median: on a shared machine
// the large fields' figure moves with what other programs do to the shared cache, and the
// fastest run is the one least disturbed.
BENCHMARK(BM_PhysicsStep)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(8)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double>& v) {
      return *std::min_element(v.begin(), v.end());
    });
BENCHMARK(BM_PhysicsStepGrowth)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameWithPhysics)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
