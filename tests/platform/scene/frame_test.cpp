// Engine rules of the frame, each with the test that fails when it is broken (suites of other
// folders in brackets).
//
// - Input is sampled once, before game time advances:
//     Frame.PhasesRunInOrder, FrameClock.*, [modules] EngineModules.InputIsSampledOnce...
// - Game time += dt; the frame time reads dt everywhere, the delta time reads the step length
//   inside a physics step: FrameClock.*
// - Physics steps while the accumulated time holds a whole step: PhysicsSteps.*
// - Each step: physics-step hooks, then the simulation and contacts:
//     Frame.PhasesRunInOrder, [physics] Contacts.ContactsRunInsidePhysicsSteps
// - Right after the physics phase, with or without a step, the components that asked for it:
//     Frame.PhasesRunInOrder, AfterPhysics.*, [ui] FollowPosition.*
// - Start points before the physics phase, the per-frame hooks and the after-frame hooks:
//     Frame.PhasesRunInOrder, [lifecycle] FirstFrameStartPoints.*
// - UI actions at the start point before the per-frame hooks: Frame.PhasesRunInOrder
// - Per-frame hooks, frame tasks, navigation, after-frame hooks, removals, scene load, in that
//   order: Frame.PhasesRunInOrder
// - The new scene's creation hooks in that frame, its first frames at the next start point:
//     Frame.PhasesRunInOrder
// - The store commits last, the sets of the load's creation hooks included:
//     Frame.PhasesRunInOrder, [modules] EngineModules.TheStoreCommitsLast...

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/time.h"
#include "platform/scene/scene_builder.h"
#include "tests/platform/scene/hook_log.h"
#include "tests/support/test_world.h"

namespace {

using Calls = std::vector<std::string>;
Calls& calls = HookCalls();

// A module that records the engine's module hooks into the call log.
struct PhaseLog : EngineModule {
  void OnFrameBegin() override { calls.push_back("input"); }
  void OnPhysicsStep(float) override { calls.push_back("simulation"); }
  void OnNavigationStep(float) override { calls.push_back("navigation"); }
  void OnFrameEnd() override { calls.push_back("commit"); }
  void OnSceneUnload() override { calls.push_back("unload"); }
};

// A component that records the engine's call right after the physics phase.
struct AfterPhysicsLog : Component {
  std::string label = "after physics";
  void OnAttached() override { WantAfterPhysics(); }
  void OnAfterPhysics() override { calls.push_back(label); }
};

// A script that records its own destruction.
struct Mortal : Script {
  std::string label;
  ~Mortal() override { calls.push_back(label + ".destroyed"); }
};

class Frame : public testing::Test {
 protected:
  Frame() {
    calls.clear();
    world.engine().AddModule(std::make_unique<PhaseLog>());
  }
  Engine& engine() { return world.engine(); }
  TestWorld world;
};

TEST_F(Frame, PhasesRunInOrder) {
  engine().SetBuildList({{.name = "Old",
                          .file = "",
                          .build =
                              [](SceneBuilder& b) {
                                SceneNode& keeper = b.AddNode("keeper");
                                keeper.SetSurviveSceneLoads(true);
                                keeper.AddComponent<Recorder>("r");
                                keeper.AddComponent<AfterPhysicsLog>();
                                b.AddNode("removed").AddComponent<Mortal>().label = "removed";
                                b.AddNode("old").AddComponent<Mortal>().label = "old";
                              }},
                         {.name = "New", .file = "", .build = [](SceneBuilder& b) {
                            b.AddNode("new").AddComponent<Recorder>("new");
                          }}});
  ASSERT_TRUE(engine().LoadScene("Old"));
  Recorder& r = *engine().FindNode("keeper")->GetComponent<Recorder>();
  r.StartTask(RunNextFrame([] { calls.push_back("task"); }));
  engine().QueueUiAction([this] {
    calls.push_back("ui action");
    engine().LoadScene("New");
  });
  engine().Destroy(*engine().FindNode("removed"));
  calls.clear();

  world.Step(0.04f);  // two physics steps
  EXPECT_EQ(calls, (Calls{"input", "r.first", "r.step", "simulation", "r.step", "simulation",
                          "after physics", "ui action", "r.frame", "task", "navigation", "r.after",
                          "removed.destroyed", "unload", "old.destroyed", "new.create", "commit"}));
  calls.clear();
  world.Step(0.02f);
  EXPECT_EQ(calls, (Calls{"input", "new.first", "r.step", "new.step", "simulation", "after physics",
                          "r.frame", "new.frame", "navigation", "r.after", "new.after", "commit"}));
  calls.clear();
  world.Step(0.01f);  // no physics step
  EXPECT_EQ(calls, (Calls{"input", "after physics", "r.frame", "new.frame", "navigation", "r.after",
                          "new.after", "commit"}));
}

// Who gets the call right after the physics phase: components that asked, in the order they
// asked, while enabled on an active node; a removed one never again, a node marked for removal
// until the sweep.
TEST(AfterPhysics, EnabledComponentsOnActiveNodesInTheOrderTheyAsked) {
  TestWorld world;
  Engine& engine = world.engine();
  auto log = [&](const char* name) -> AfterPhysicsLog& {
    AfterPhysicsLog& c = engine.CreateNode(name).AddComponent<AfterPhysicsLog>();
    c.label = name;
    return c;
  };
  AfterPhysicsLog& a = log("a");
  AfterPhysicsLog& b = log("b");
  AfterPhysicsLog& c = log("c");
  AfterPhysicsLog& d = log("d");
  calls.clear();
  world.Step();
  EXPECT_EQ(calls, (Calls{"a", "b", "c", "d"}));

  b.SetEnabled(false);
  c.Node().SetActive(false);
  engine.Destroy(d.Node());  // d is called in this frame still, then swept
  a.Node().RemoveComponent(a);
  calls.clear();
  world.Step();
  EXPECT_EQ(calls, (Calls{"d"}));

  b.SetEnabled(true);
  c.Node().SetActive(true);
  calls.clear();
  world.Step();
  EXPECT_EQ(calls, (Calls{"b", "c"}));
}

// Physics steps per frame for a run of frame times, with the default step of 0.02 s.
struct StepRun {
  float dt;
  std::vector<int> steps;
  const char* name;
};
void PrintTo(const StepRun& c, std::ostream* os) {
  *os << c.name;
}

class PhysicsSteps : public testing::TestWithParam<StepRun> {
 protected:
  PhysicsSteps() { calls.clear(); }
  TestWorld world;
};

TEST_P(PhysicsSteps, RunWhileTheAccumulatedTimeHoldsAWholeStep) {
  world.engine().CreateNode("r").AddComponent<Recorder>();
  std::vector<int> steps;
  for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
    calls.clear();
    world.Step(GetParam().dt);
    int n = 0;
    for (const auto& c : calls) n += c == "r.step";
    steps.push_back(n);
  }
  EXPECT_EQ(steps, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, PhysicsSteps,
    testing::Values(StepRun{1.0f / 60.0f, {0, 1, 1, 1, 1, 1, 0, 1}, "SixtiethsGiveFiveInSix"},
                    StepRun{0.02f, {1, 1, 1}, "OnePerStepLongFrame"},
                    StepRun{0.05f, {2, 3, 2, 3}, "TwoAndAHalfPerFrame"},
                    StepRun{0.1f, {5, 5}, "FivePerTenthOfASecond"},
                    StepRun{0.0f, {0, 0}, "NoneWithoutTime"}),
    [](const auto& info) { return std::string(info.param.name); });

// What the clock reads at each point of the second frame of 0.05 s (game time 0.05 -> 0.1).
struct ClockReader : Script {
  std::vector<std::string>* out = nullptr;
  void Read(const char* where) {
    out->push_back(std::string(where) + " " + std::to_string(Time::GameTime()) + " " +
                   std::to_string(Time::DeltaTime()) + " " + std::to_string(Time::FrameTime()));
  }
  void OnPhysicsStep() override { Read("step"); }
  void OnFrame() override { Read("frame"); }
  void OnAfterFrame() override { Read("after"); }
};

struct ClockModule : EngineModule {
  ClockReader* reader = nullptr;
  void OnFrameBegin() override { reader->Read("input"); }
};

TEST(FrameClock, ReadsTheFrameTimeEverywhereAndTheStepLengthInsideAStep) {
  TestWorld world;
  std::vector<std::string> reads;
  ClockReader& reader = world.engine().CreateNode("reader").AddComponent<ClockReader>();
  reader.out = &reads;
  world.engine().AddModule(std::make_unique<ClockModule>()).reader = &reader;
  world.Step(0.05f);
  reads.clear();
  world.Step(0.05f);
  EXPECT_EQ(reads, (std::vector<std::string>{
                       "input 0.050000 0.050000 0.050000", "step 0.100000 0.020000 0.050000",
                       "step 0.100000 0.020000 0.050000", "step 0.100000 0.020000 0.050000",
                       "frame 0.100000 0.050000 0.050000", "after 0.100000 0.050000 0.050000"}));
}

}  // namespace
