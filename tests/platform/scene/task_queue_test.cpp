// The scheduler's queues: the order of a frame's resumptions (tasks of every kind: routines,
// stepped tasks, and those resumed in their class's own loop), the entries that tasks which have
// ended leave behind, and a slot table that grows under a running step.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/time.h"
#include "tests/support/test_world.h"

namespace {

using Trace = std::vector<std::string>;

// Writes its name at each step, forever.
FrameTask Ticker(Trace& out, std::string name) {
  while (true) {
    out.push_back(name);
    co_await NextFrame{};
  }
}

FrameTask After(float seconds, Trace& out, std::string name) {
  co_await WaitSeconds{seconds};
  out.push_back(name);
}

// Starts `task` from its per-frame hook in the frame given.
struct StartsInFrame : Script {
  long frame = 0;
  std::function<void()> task;
  void OnFrame() override {
    if (Time::FrameCount() == frame && task) task();
  }
};

class TaskQueue : public testing::Test {
 protected:
  TaskQueue() : owner(world.engine().CreateNode("owner").AddComponent<StartsInFrame>()) {}
  // The names written by the frame's steps.
  Trace Frame() {
    out.clear();
    world.Step();
    return out;
  }
  TestWorld world;
  StartsInFrame& owner;
  Trace out;
};

TEST_F(TaskQueue, AFramesWaitsResumeInTheOrderTheyBeganThenTheTimedOnes) {
  owner.StartTask(Ticker(out, "old"));                      // waits from time 0
  owner.StartTask(After(TestWorld::kFrame, out, "timed"));  // due in frame 1
  owner.frame = 1;
  owner.task = [&] { owner.StartTask(Ticker(out, "hook")); };  // first step in frame 1's hooks
  // Frame 1: the per-frame hook starts "hook" before the pass; the pass resumes "old", whose wait
  // began at time 0, then "timed".
  EXPECT_EQ(Frame(), (Trace{"hook", "old", "timed"}));
  // Frame 2: both waits began at frame 1's moment; "hook" began first, before the pass.
  EXPECT_EQ(Frame(), (Trace{"hook", "old"}));
  EXPECT_EQ(Frame(), (Trace{"hook", "old"}));
}

TEST_F(TaskQueue, ATaskThatTakesTheSlotOfAStoppedOneRunsOncePerFrame) {
  const TaskHandle first = owner.StartTask(Ticker(out, "first"));
  world.Step();
  owner.StopTask(first);  // its queue entry stays behind
  const TaskHandle second = owner.StartTask(Ticker(out, "second"));
  ASSERT_EQ(second.index, first.index);  // the freed slot is taken again
  EXPECT_EQ(Frame(), (Trace{"second"}));
  EXPECT_EQ(Frame(), (Trace{"second"}));
}

TEST_F(TaskQueue, ATaskStoppedInItsOwnStepEndsWhenTheStepReturns) {
  TaskHandle self;
  int steps = 0;
  self = owner.StartTask([](TaskHandle* h, StartsInFrame* o, int* n) -> FrameTask {
    while (true) {
      if (++*n == 2) o->StopTask(*h);
      co_await NextFrame{};
    }
  }(&self, &owner, &steps));
  world.Steps(4);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(owner.TaskCount(), 0u);
  EXPECT_FALSE(world.engine().Tasks().IsRunning(self));
}

// Starts `count` tickers from its second step (one in a pass), then ends at its fourth. Stepped
// in its class's own pass loop.
struct StartsMany final : SteppedTaskOf<StartsMany> {
  StartsMany(StartsInFrame& o, Trace& t, int n) : owner(o), out(t), count(n) {}
  StartsInFrame& owner;
  Trace& out;
  int count;
  int steps = 0;
  TaskWait Step() override {
    out.push_back("many" + std::to_string(++steps));
    if (steps == 2)
      for (int i = 0; i < count; ++i) owner.StartTask(Ticker(out, "t"));
    return steps == 4 ? TaskWait::Finish() : TaskWait::Next();
  }
};

// Writes its name at each step, forever: through the vtable, or in the pass loop of class C.
struct VirtualTicker : SteppedTask {
  VirtualTicker(Trace& t, std::string n) : out(t), name(std::move(n)) {}
  Trace& out;
  std::string name;
  TaskWait Step() override {
    out.push_back(name);
    return TaskWait::Next();
  }
};
// Throws at its step `throwAt` (never when negative).
template <int C>
struct TickerOf final : SteppedTaskOf<TickerOf<C>> {
  TickerOf(Trace& t, std::string n, int at = -1) : out(t), name(std::move(n)), throwAt(at) {}
  Trace& out;
  std::string name;
  int throwAt;
  int steps = 0;
  TaskWait Step() override {
    if (steps++ == throwAt) throw std::runtime_error("boom");
    out.push_back(name);
    return TaskWait::Next();
  }
};

TEST_F(TaskQueue, WaitsOfTasksOfEveryKindResumeInTheOrderTheyBegan) {
  owner.StartTask(Ticker(out, "routine1"));
  owner.StartTask(std::make_unique<TickerOf<1>>(out, "one1"));
  owner.StartTask(std::make_unique<VirtualTicker>(out, "virtual"));
  owner.StartTask(std::make_unique<TickerOf<1>>(out, "one2"));
  const TaskHandle stopped = owner.StartTask(std::make_unique<TickerOf<1>>(out, "one3"));
  owner.StartTask(std::make_unique<TickerOf<1>>(out, "one4"));
  owner.StartTask(std::make_unique<TickerOf<2>>(out, "two"));
  owner.StartTask(Ticker(out, "routine2"));
  owner.StartTask(std::make_unique<TickerOf<1>>(out, "one5"));
  owner.StopTask(stopped);  // its entry stays queued between two of its class
  const Trace expected{"routine1", "one1", "virtual", "one2", "one4", "two", "routine2", "one5"};
  EXPECT_EQ(Frame(), expected);
  EXPECT_EQ(Frame(), expected);
}

TEST_F(TaskQueue, AStepThatThrowsInItsClassLoopEndsItsTaskAloneAndTheLoopGoesOn) {
  owner.StartTask(std::make_unique<TickerOf<1>>(out, "a"));
  const TaskHandle failing = owner.StartTask(std::make_unique<TickerOf<1>>(out, "b", 2));
  owner.StartTask(std::make_unique<TickerOf<1>>(out, "c"));
  EXPECT_EQ(Frame(), (Trace{"a", "b", "c"}));
  EXPECT_EQ(Frame(), (Trace{"a", "c"}));
  EXPECT_EQ(Frame(), (Trace{"a", "c"}));
  EXPECT_FALSE(world.engine().Tasks().IsRunning(failing));
  EXPECT_EQ(owner.TaskCount(), 2u);
  EXPECT_EQ(world.log.Count(LogLevel::Error, "A frame task ended with an exception: boom"), 1);
}

TEST_F(TaskQueue, AStepThatStartsManyTasksGrowsTheTableAndItsOwnTaskGoesOn) {
  constexpr int kStarted = 5000;  // far more slots than the table held before the step
  const TaskHandle many = owner.StartTask(std::make_unique<StartsMany>(owner, out, kStarted));
  owner.StartTask(Ticker(out, "after"));  // queued behind it in the same run
  Trace frame = Frame();  // "many2" starts the tickers, whose first steps run inside the pass
  ASSERT_EQ(frame.size(), kStarted + 2u);
  EXPECT_EQ(frame.front(), "many2");
  EXPECT_EQ(frame.back(), "after");
  EXPECT_TRUE(world.engine().Tasks().IsRunning(many));
  frame = Frame();  // the tickers began to wait inside that step, before it returned
  ASSERT_EQ(frame.size(), kStarted + 2u);
  EXPECT_EQ(frame.front(), "t");
  EXPECT_EQ(frame[kStarted], "many3");
  EXPECT_EQ(frame.back(), "after");
  Frame();
  EXPECT_FALSE(world.engine().Tasks().IsRunning(many));
  EXPECT_EQ(owner.TaskCount(), kStarted + 1u);
}

}  // namespace
