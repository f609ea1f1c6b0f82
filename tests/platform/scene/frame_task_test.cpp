// Engine rules of frame tasks, each with the test that fails when it is broken.
//
// - Starting runs the first step at once: FrameTasks.StartRunsTheFirstStepAtOnce
// - A wait is the next frame or N seconds of game time:
//     FrameTasks.TimedWaitsResumeInOrderOfTheirEnd
// - N <= 0 (or too short to time) means the next frame, never the frame the wait began in:
//     ShortWaits.*, FrameTasks.ZeroOrNegativeWaitResumesNextFrameNeverTheSame
// - A task started during the pass first resumes in the next pass:
//     FrameTasks.TaskStartedDuringAPassFirstResumesNextFrame
// - Due tasks resume in the order they became due, a next-frame wait being due when it began:
//     FrameTasks.ANextFrameWaitIsDueAtTheMomentItBegan
// - Ties in the order they began to wait:
//     FrameTasks.TasksDueAtTheSameMomentResumeInTheOrderTheyBeganToWait,
//     FrameTasks.NextFrameWaitsResumeInTheOrderTheyBegan
// - A task stopped by handle or stop-all never resumes:
//     FrameTasks.StoppedTaskNeverResumes, FrameTasks.StopAllStopsEveryTaskOfTheScript
// - Stopped during its own step, or by another task of the same pass: it never resumes, no other
//   task's slot is harmed, and a task started in the freed slot runs from the next pass:
//     StopsDuringAStep.*
// - A stale handle stops nothing: FrameTasks.AStaleHandleStopsNothing
// - A task ends with its script, or when its node is deactivated:
//     FrameTasks.DestroyedScriptTakesItsTasks, TaskOwners.*
// - Disabling the script keeps its tasks: FrameTasks.DisablingTheScriptKeepsItsTasks
// - Nothing starts on an inactive node (a warning):
//     FrameTasks.StartingOnAnInactiveNodeWarnsAndDoesNothing
// - A routine or a step that fails ends that task only, with one error: FailingTasks.*
// - Stepped tasks obey the same rules, also those resumed in their class's own loop:
//     FrameTasks.SteppedTasksFollowTheSameRules, StopsDuringAStep.*, FailingTasks.*,
//     TaskQueue.WaitsOfTasksOfEveryKindResumeInTheOrderTheyBegan,
//     TaskQueue.AStepThatThrowsInItsClassLoopEndsItsTaskAloneAndTheLoopGoesOn
// - The stepped count reads the stepped tasks alive:
//     FrameTasks.TheSteppedCountFollowsSteppedTasksAloneToEveryKindOfEnd
// - A step may start any number of tasks:
//     TaskQueue.AStepThatStartsManyTasksGrowsTheTableAndItsOwnTaskGoesOn

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/time.h"
#include "tests/platform/scene/hook_log.h"
#include "tests/support/test_world.h"

namespace {

struct Owner : Script {};

FrameTask Count(std::vector<int>& out, int id, int steps) {
  for (int i = 0; i < steps; ++i) {
    out.push_back(id * 100 + i);
    co_await NextFrame{};
  }
  out.push_back(id * 100 + 99);
}

FrameTask After(float seconds, std::vector<int>& out, int id) {
  co_await WaitSeconds{seconds};
  out.push_back(id);
}

class FrameTasks : public testing::Test {
 protected:
  FrameTasks() : node(world.engine().CreateNode("owner")), owner(node.AddComponent<Owner>()) {}
  TestWorld world;
  SceneNode& node;
  Owner& owner;
  std::vector<int> out;
};

TEST_F(FrameTasks, StartRunsTheFirstStepAtOnce) {
  owner.StartTask(Count(out, 1, 2));
  EXPECT_EQ(out, (std::vector<int>{100}));
  world.Step();
  EXPECT_EQ(out, (std::vector<int>{100, 101}));
  world.Step();
  EXPECT_EQ(out, (std::vector<int>{100, 101, 199}));
  EXPECT_EQ(owner.TaskCount(), 0u);
}

TEST_F(FrameTasks, ZeroOrNegativeWaitResumesNextFrameNeverTheSame) {
  owner.StartTask(After(0.0f, out, 1));
  owner.StartTask(After(-1.0f, out, 2));
  EXPECT_TRUE(out.empty());
  world.Step();
  EXPECT_EQ(out, (std::vector<int>{1, 2}));
}

TEST_F(FrameTasks, TimedWaitsResumeInOrderOfTheirEnd) {
  owner.StartTask(After(0.5f, out, 5));
  owner.StartTask(After(0.2f, out, 2));
  world.Steps(11);  // 0.183 s
  EXPECT_TRUE(out.empty());
  world.Step();  // 0.2 s
  EXPECT_EQ(out, (std::vector<int>{2}));
  world.Steps(17);  // 0.483 s
  EXPECT_EQ(out.size(), 1u);
  world.Step();  // 0.5 s
  EXPECT_EQ(out, (std::vector<int>{2, 5}));
}

TEST_F(FrameTasks, StoppedTaskNeverResumes) {
  TaskHandle h = owner.StartTask(Count(out, 1, 5));
  ASSERT_FALSE(h.IsEmpty());
  world.Step();
  owner.StopTask(h);
  EXPECT_FALSE(world.engine().Tasks().IsRunning(h));
  world.Steps(5);
  EXPECT_EQ(out, (std::vector<int>{100, 101}));
}

TEST_F(FrameTasks, StopAllStopsEveryTaskOfTheScript) {
  owner.StartTask(Count(out, 1, 5));
  owner.StartTask(Count(out, 2, 5));
  owner.StopAllTasks();
  world.Steps(3);
  EXPECT_EQ(out, (std::vector<int>{100, 200}));
}

TEST_F(FrameTasks, DisablingTheScriptKeepsItsTasks) {
  owner.StartTask(After(0.05f, out, 1));
  owner.SetEnabled(false);
  world.RunFor(0.1f);
  EXPECT_EQ(out, (std::vector<int>{1}));
}

TEST_F(FrameTasks, StartingOnAnInactiveNodeWarnsAndDoesNothing) {
  node.SetActive(false);
  TaskHandle h = owner.StartTask(Count(out, 1, 1));
  EXPECT_TRUE(h.IsEmpty());
  EXPECT_TRUE(out.empty());
  int steps = 0;
  struct Counting : SteppedTask {
    int* steps;
    explicit Counting(int* s) : steps(s) {}
    TaskWait Step() override { return ++*steps, TaskWait::Next(); }
  };
  EXPECT_TRUE(owner.StartTask(std::make_unique<Counting>(&steps)).IsEmpty());
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(world.log.CountLevel(LogLevel::Warning), 2);
  EXPECT_EQ(world.engine().Tasks().Count(), 0u);
}

TEST_F(FrameTasks, DestroyedScriptTakesItsTasks) {
  owner.StartTask(After(0.05f, out, 1));
  world.engine().Destroy(node);
  world.RunFor(0.2f);
  EXPECT_TRUE(out.empty());
}

TEST_F(FrameTasks, TaskStartedDuringAPassFirstResumesNextFrame) {
  std::vector<int>* sink = &out;
  Owner* o = &owner;
  owner.StartTask([](Owner* o, std::vector<int>* sink) -> FrameTask {
    co_await NextFrame{};
    o->StartTask(Count(*sink, 2, 1));  // first step now, inside this pass
    sink->push_back(1);
  }(o, sink));
  world.Step();
  EXPECT_EQ(out, (std::vector<int>{200, 1}));
  world.Step();
  EXPECT_EQ(out, (std::vector<int>{200, 1, 299}));
}

struct Stepper : SteppedTask {
  int* steps;
  int limit;
  Stepper(int* s, int l) : steps(s), limit(l) {}
  TaskWait Step() override { return ++*steps < limit ? TaskWait::Next() : TaskWait::Finish(); }
};

TEST_F(FrameTasks, SteppedTasksFollowTheSameRules) {
  int steps = 0;
  TaskHandle h = owner.StartTask(std::make_unique<Stepper>(&steps, 3));
  EXPECT_EQ(steps, 1);
  world.Steps(5);
  EXPECT_EQ(steps, 3);
  EXPECT_FALSE(world.engine().Tasks().IsRunning(h));
}

TEST_F(FrameTasks, TheSteppedCountFollowsSteppedTasksAloneToEveryKindOfEnd) {
  auto& tasks = world.engine().Tasks();
  int steps = 0;
  owner.StartTask(Count(out, 1, 10));
  owner.StartTask(std::make_unique<Stepper>(&steps, 2));  // finishes at its second step
  const TaskHandle stopped = owner.StartTask(std::make_unique<Stepper>(&steps, 100));
  owner.StartTask(std::make_unique<Stepper>(&steps, 100));
  EXPECT_EQ(tasks.SteppedCount(), 3u);
  EXPECT_EQ(tasks.Count(), 4u);
  world.Step();
  EXPECT_EQ(tasks.SteppedCount(), 2u);
  owner.StopTask(stopped);
  EXPECT_EQ(tasks.SteppedCount(), 1u);
  world.engine().Destroy(node);
  world.Step();
  EXPECT_EQ(tasks.SteppedCount(), 0u);
  EXPECT_EQ(tasks.Count(), 0u);
}

TEST_F(FrameTasks, AStaleHandleStopsNothing) {
  TaskHandle h = owner.StartTask(Count(out, 1, 100));
  world.engine().Tasks().Stop(TaskHandle{h.index, h.serial + 1000});
  owner.StopTask(TaskHandle{});
  EXPECT_TRUE(world.engine().Tasks().IsRunning(h));
}

// ---- Owners ----

enum class Deactivated { OwnNode, Ancestor };
const char* Name(Deactivated d) {
  return d == Deactivated::OwnNode ? "OwnNode" : "Ancestor";
}
void PrintTo(Deactivated d, std::ostream* os) {
  *os << Name(d);
}

class TaskOwners : public testing::TestWithParam<Deactivated> {
 protected:
  TestWorld world;
  SceneNode& parent = world.engine().CreateNode("parent");
  SceneNode& node = world.engine().CreateNode("owner", &parent);
  Owner& owner = node.AddComponent<Owner>();
  std::vector<int> out;
};

TEST_P(TaskOwners, DeactivationStopsTheTasksOfEveryScriptItMakesInactiveForGood) {
  owner.StartTask(After(0.1f, out, 1));
  owner.StartTask(Count(out, 2, 10));
  world.Step();
  SceneNode& toggled = GetParam() == Deactivated::OwnNode ? node : parent;
  toggled.SetActive(false);
  EXPECT_EQ(owner.TaskCount(), 0u);
  toggled.SetActive(true);
  world.RunFor(0.5f);
  EXPECT_EQ(out, (std::vector<int>{200, 201}));
  EXPECT_EQ(world.engine().Tasks().Count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, TaskOwners,
                         testing::Values(Deactivated::OwnNode, Deactivated::Ancestor),
                         [](const auto& info) { return std::string(Name(info.param)); });

// ---- Next frame, never the same frame ----

// The frame counts at which a task ran: its first step, then its step after one wait.
FrameTask FramesOf(std::vector<long>& out, TaskWait wait) {
  out.push_back(Time::FrameCount());
  if (wait.IsNextFrame())
    co_await NextFrame{};
  else
    co_await WaitSeconds{wait.seconds()};
  out.push_back(Time::FrameCount());
}

struct ShortWait {
  When begunIn;
  TaskWait wait;
  std::string name;
};
void PrintTo(const ShortWait& c, std::ostream* os) {
  *os << c.name;
}

class ShortWaits : public testing::TestWithParam<ShortWait> {
 protected:
  ShortWaits() { HookCalls().clear(); }
  TestWorld world;
  Recorder& driver = world.engine().CreateNode("driver").AddComponent<Recorder>();
};

TEST_P(ShortWaits, ResumeInTheNextFrameNeverInTheFrameTheyBegan) {
  world.Step(0.02f);  // frame 1
  std::vector<long> frames;
  const TaskWait wait = GetParam().wait;
  At(GetParam().begunIn, driver, [&] { driver.StartTask(FramesOf(frames, wait)); });
  world.Steps(3, 0.02f);
  const long begun = GetParam().begunIn == When::Outside ? 1 : 2;
  EXPECT_EQ(frames, (std::vector<long>{begun, begun + 1}));
}

std::vector<ShortWait> ShortWaitCases() {
  std::vector<ShortWait> cases;
  const std::pair<TaskWait, const char*> waits[] = {{TaskWait::Next(), "NextFrame"},
                                                    {TaskWait::For(0.0f), "ZeroSeconds"},
                                                    {TaskWait::For(-1.0f), "NegativeSeconds"},
                                                    {TaskWait::For(1e-6f), "AMicrosecond"}};
  for (When w : {When::Outside, When::PhysicsStep, When::UiAction, When::Frame, When::AfterFrame})
    for (const auto& [wait, waitName] : waits)
      cases.push_back({w, wait, std::string(waitName) + WhenName(w)});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, ShortWaits, testing::ValuesIn(ShortWaitCases()),
                         [](const auto& info) { return info.param.name; });

// ---- Order of due tasks ----

FrameTask Named(std::vector<std::string>& out, std::string name, std::vector<float> waits) {
  for (float w : waits) {
    co_await WaitSeconds{w};
    out.push_back(name);
  }
}

FrameTask NamedNextFrames(std::vector<std::string>& out, std::string name, int frames) {
  for (int i = 0; i < frames; ++i) {
    co_await NextFrame{};
    out.push_back(name);
  }
}

// Frames of 0.125 s: game times 0.125, 0.25, 0.375, 0.5 are exact.
constexpr float kEighth = 0.125f;

TEST_F(FrameTasks, TasksDueAtTheSameMomentResumeInTheOrderTheyBeganToWait) {
  std::vector<std::string> order;
  owner.StartTask(Named(order, "b", {0.25f, 0.25f}));  // its wait for 0.5 begins at 0.25
  owner.StartTask(Named(order, "a", {0.5f}));          // its wait for 0.5 begins at 0
  world.Steps(2, kEighth);
  owner.StartTask(Named(order, "c", {0.25f}));  // begins at 0.25, after b's
  world.Step(kEighth);
  EXPECT_EQ(order, (std::vector<std::string>{"b"}));
  world.Step(kEighth);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "a", "b", "c"}));
}

TEST_F(FrameTasks, NextFrameWaitsResumeInTheOrderTheyBegan) {
  std::vector<std::string> order;
  for (const char* name : {"x", "y", "z"}) owner.StartTask(NamedNextFrames(order, name, 2));
  world.Steps(2);
  EXPECT_EQ(order, (std::vector<std::string>{"x", "y", "z", "x", "y", "z"}));
}

TEST_F(FrameTasks, ANextFrameWaitIsDueAtTheMomentItBegan) {
  std::vector<std::string> order;
  owner.StartTask(Named(order, "timed", {0.375f}));
  world.Steps(2, kEighth);
  owner.StartTask(NamedNextFrames(order, "next", 1));  // due at 0.25
  world.Step(kEighth);                                 // 0.375
  EXPECT_EQ(order, (std::vector<std::string>{"next", "timed"}));
}

// ---- Stopping during a step ----

// Logs "<name><step>" at each step and waits for the next frame; runs `onNextStep` once.
struct Probe : SteppedTask {
  Probe(std::string n, std::vector<std::string>& l) : name(std::move(n)), log(l) {}
  std::string name;
  std::vector<std::string>& log;
  std::function<void()> onNextStep;
  int steps = 0;
  TaskWait Step() override {
    log.push_back(name + std::to_string(steps++));
    if (onNextStep) {
      std::function<void()> action = std::move(onNextStep);
      onNextStep = nullptr;
      action();
    }
    return TaskWait::Next();
  }
};

FrameTask StopsItself(std::vector<std::string>& log, TaskHandle* self, std::function<void()> then) {
  log.push_back("a0");
  co_await NextFrame{};
  log.push_back("a1");
  Engine::Current()->Tasks().Stop(*self);
  then();
  co_await NextFrame{};
  log.push_back("a2 after its stop");
}

class StopsDuringAStep : public testing::Test {
 protected:
  TestWorld world;
  Owner& first = world.engine().CreateNode("first").AddComponent<Owner>();
  Owner& second = world.engine().CreateNode("second").AddComponent<Owner>();
  TaskScheduler& tasks = world.engine().Tasks();
  std::vector<std::string> log;

  Probe& Start(Owner& owner, const char* name, TaskHandle* handle = nullptr) {
    auto probe = std::make_unique<Probe>(name, log);
    Probe& ref = *probe;
    const TaskHandle h = owner.StartTask(std::move(probe));
    if (handle) *handle = h;
    return ref;
  }
  // Starts "c" on the second owner (its first step runs now).
  std::function<void()> StartC() {
    return [this] { Start(second, "c"); };
  }
  void ExpectFrames(const std::vector<std::string>& expected, std::size_t live) {
    log.clear();
    world.Steps(3);
    EXPECT_EQ(log, expected);
    EXPECT_EQ(tasks.Count(), live);
    EXPECT_EQ(first.TaskCount() + second.TaskCount(), live);
  }
};

TEST_F(StopsDuringAStep, ATaskThatStopsItselfNeverResumesAndTheTaskStartedThenRunsNextPass) {
  TaskHandle a;
  Probe& probe = Start(first, "a", &a);
  probe.onNextStep = [&, start = StartC()] {
    tasks.Stop(a);
    start();
  };
  ExpectFrames({"a1", "c0", "c1", "c2"}, 1);
}

TEST_F(StopsDuringAStep, ARoutineThatStopsItselfNeverResumes) {
  TaskHandle a;
  a = first.StartTask(StopsItself(log, &a, StartC()));
  ExpectFrames({"a1", "c0", "c1", "c2"}, 1);
}

TEST_F(StopsDuringAStep, StopAllFromOneOfTheOwnersTasksStopsItAndTheOthers) {
  Probe& probe = Start(first, "a");
  Start(first, "d");
  probe.onNextStep = [&, start = StartC()] {
    first.StopAllTasks();
    start();
  };
  ExpectFrames({"a1", "c0", "c1", "c2"}, 1);
}

TEST_F(StopsDuringAStep, ATaskStartedInTheSlotOfOneStoppedEarlierInThePassRunsNextPass) {
  TaskHandle b;
  Probe& probe = Start(first, "a");
  Start(first, "b", &b);
  probe.onNextStep = [&, start = StartC()] {
    tasks.Stop(b);  // b is queued later in this pass; c takes its slot
    start();
  };
  ExpectFrames({"a1", "c0", "c1", "a2", "c2", "a3"}, 2);
}

// ---- Tasks that fail ----

// Throws at its step `at` (0: the first).
struct Thrower {
  int throwAt;
  int steps = 0;
  TaskWait Step() {
    if (steps++ == throwAt) throw std::runtime_error("boom");
    return TaskWait::Next();
  }
};
// Stepped through the vtable.
struct ThrowingStep : SteppedTask {
  explicit ThrowingStep(int at) : thrower{at} {}
  Thrower thrower;
  TaskWait Step() override { return thrower.Step(); }
};
// Stepped in its class's own pass loop.
struct ThrowingStepOfItsClass final : SteppedTaskOf<ThrowingStepOfItsClass> {
  explicit ThrowingStepOfItsClass(int at) : thrower{at} {}
  Thrower thrower;
  TaskWait Step() override { return thrower.Step(); }
};

FrameTask ThrowsAfter(int waits) {
  for (int i = 0; i < waits; ++i) co_await NextFrame{};
  throw std::runtime_error("boom");
}

enum class Failing { Routine, Stepped, SteppedInItsClassLoop };
struct Failure {
  Failing kind;
  int at;  // steps before the throw
  const char* name;
};
void PrintTo(const Failure& c, std::ostream* os) {
  *os << c.name;
}

class FailingTasks : public testing::TestWithParam<Failure> {
 protected:
  TestWorld world;
  Owner& owner = world.engine().CreateNode("owner").AddComponent<Owner>();
  std::vector<int> out;
};

TEST_P(FailingTasks, EndWithOneErrorAndTheOtherTasksGoOn) {
  owner.StartTask(Count(out, 1, 3));
  const int at = GetParam().at;
  TaskHandle h;
  switch (GetParam().kind) {
    case Failing::Routine:
      h = owner.StartTask(ThrowsAfter(at));
      break;
    case Failing::Stepped:
      h = owner.StartTask(std::make_unique<ThrowingStep>(at));
      break;
    case Failing::SteppedInItsClassLoop:
      h = owner.StartTask(std::make_unique<ThrowingStepOfItsClass>(at));
      break;
  }
  owner.StartTask(Count(out, 2, 3));
  world.Steps(4);
  EXPECT_EQ(out, (std::vector<int>{100, 200, 101, 201, 102, 202, 199, 299}));
  EXPECT_FALSE(world.engine().Tasks().IsRunning(h));
  EXPECT_EQ(owner.TaskCount(), 0u);
  EXPECT_EQ(world.log.Count(LogLevel::Error, "A frame task ended with an exception: boom"), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingTasks,
                         testing::Values(Failure{Failing::Routine, 0, "RoutineAtItsStart"},
                                         Failure{Failing::Routine, 2, "RoutineAfterTwoWaits"},
                                         Failure{Failing::Stepped, 0, "SteppedAtItsStart"},
                                         Failure{Failing::Stepped, 2, "SteppedAfterTwoSteps"},
                                         Failure{Failing::SteppedInItsClassLoop, 2,
                                                 "SteppedInItsClassLoopAfterTwoSteps"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
