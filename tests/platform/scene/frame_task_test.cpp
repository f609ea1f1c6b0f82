#include <gtest/gtest.h>

#include <vector>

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

TEST_F(FrameTasks, DeactivationStopsTasksAndActivationDoesNotRestartThem) {
  owner.StartTask(After(0.1f, out, 1));
  world.Step();
  node.SetActive(false);
  node.SetActive(true);
  world.RunFor(0.5f);
  EXPECT_TRUE(out.empty());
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
  EXPECT_EQ(world.log.CountLevel(LogLevel::Warning), 1);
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

TEST_F(FrameTasks, AStaleHandleStopsNothing) {
  TaskHandle h = owner.StartTask(Count(out, 1, 100));
  world.engine().Tasks().Stop(TaskHandle{h.index, h.serial + 1000});
  owner.StopTask(TaskHandle{});
  EXPECT_TRUE(world.engine().Tasks().IsRunning(h));
}

}  // namespace
