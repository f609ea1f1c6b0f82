// The task host, singletons and delayed calls the rest of the library and the game stand on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/mono_singleton.h"
#include "library/script_extensions.h"
#include "library/task_host.h"
#include "platform/scene/scene_builder.h"
#include "tests/support/test_world.h"

namespace {

// Checks the lifetime rules of three helpers: a task host created on first access, singletons that
// must be added by hand, and delayed calls tied to a script. Counter records how often Init runs,
// Forever shows whether a task is still being resumed, and CountNodesNamed shows whether a host
// node exists. Each test has its own TestWorld and moves time only by stepping it, so the checks
// between steps pin down the frame in which something happens.
class Counter : public MonoSingleton<Counter> {
 public:
  int inits = 0;
  void Init() override { ++inits; }
};

class Plain : public Script {};

// Counts once when started and once per resumed frame, and never finishes by itself. It keeps a
// reference, so the counter must outlive the last resume.
FrameTask Forever(int& steps) {
  while (true) {
    ++steps;
    co_await NextFrame{};
  }
}

// Looks at root nodes only and skips those marked for removal, which may still be in the list.
int CountNodesNamed(const Engine& e, const std::string& name) {
  int n = 0;
  for (const auto& root : e.Roots())
    if (root->Name() == name && !root->MarkedForRemoval()) ++n;
  return n;
}

TEST(TaskHost, FirstAccessCreatesOneHiddenHost) {
  TestWorld w;
  TaskHost* a = TaskHost::Instance();
  TaskHost* b = TaskHost::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(CountNodesNamed(w.engine(), "Coroutine Manager"), 1);
  EXPECT_EQ(a->Node().GetHideFlags(), HideFlags::HideInHierarchy);
  EXPECT_TRUE(a->Node().ActiveInHierarchy());
}

// Even a stop request goes through the host access, so it leaves an empty host behind.
TEST(TaskHost, StopAllWithoutHostCreatesOneAndStopsNothing) {
  TestWorld w;
  TaskHost::StopAll();
  EXPECT_EQ(CountNodesNamed(w.engine(), "Coroutine Manager"), 1);
  EXPECT_EQ(TaskHost::Instance()->TaskCount(), 0u);
}

TEST(TaskHost, StopOneStopsOnlyThatTask) {
  TestWorld w;
  int a = 0, b = 0;
  TaskHandle ha = TaskHost::Instance()->StartTask(Forever(a));
  TaskHost::Instance()->StartTask(Forever(b));
  TaskHost::StopOne(ha);
  w.Steps(3);
  // The task ran up to its first wait inside StartTask, hence 1. The other one adds three frames
  // to that and reaches 4.
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 4);
}

TEST(TaskHost, SceneLoadEndsItsTasksAndTheNextAccessMakesANewHost) {
  TestWorld w;
  w.engine().SetBuildList({{.name = "A", .file = "", .build = [](SceneBuilder&) {}},
                           {.name = "Game", .file = "", .build = [](SceneBuilder&) {}}});
  w.engine().LoadScene(0);
  int steps = 0;
  TaskHost* first = TaskHost::Instance();
  // Once the scene is replaced the raw pointer must not be used; the Ref can still be asked and
  // reads empty.
  Ref<TaskHost> firstRef = first;
  first->StartTask(Forever(steps));
  w.engine().LoadScene("Game");
  w.Step();  // the load happens at the end of this frame
  // Taken after the loading frame, in which the task may still have run once; from here on the
  // count must stand still.
  const int atLoad = steps;
  w.Steps(3);
  EXPECT_EQ(steps, atLoad);
  EXPECT_TRUE(firstRef.IsEmpty());
  // Must come before the next Instance call, which would create a new host and hide a missing
  // removal.
  EXPECT_EQ(CountNodesNamed(w.engine(), "Coroutine Manager"), 0);
  ASSERT_NE(TaskHost::Instance(), nullptr);
  EXPECT_EQ(CountNodesNamed(w.engine(), "Coroutine Manager"), 1);
}

// Unlike the task host, a missing singleton is not created on access: the result is null, and the
// error is logged again each time.
TEST(MonoSingleton, EmptyAccessLogsEveryTimeAndCreatesNothing) {
  TestWorld w;
  const std::size_t roots = w.engine().Roots().size();
  EXPECT_EQ(Counter::Instance(), nullptr);
  EXPECT_EQ(Counter::Instance(), nullptr);
  EXPECT_EQ(w.log.Count(LogLevel::Error, "Counter is NULL"), 2);
  EXPECT_EQ(w.engine().Roots().size(), roots);
}

// No frame passes before the first checks, so Init has to run while the component is being added.
// The older instance stays alive but is no longer the one returned.
TEST(MonoSingleton, LastCreatedWinsAndEachInitRunsOnce) {
  TestWorld w;
  Counter& first = w.engine().CreateNode("A").AddComponent<Counter>();
  Counter& second = w.engine().CreateNode("B").AddComponent<Counter>();
  EXPECT_EQ(Counter::Instance(), &second);
  EXPECT_EQ(first.inits, 1);
  EXPECT_EQ(second.inits, 1);
  w.Steps(2);
  EXPECT_EQ(first.inits, 1);
}

// On an inactive node, adding the component neither runs Init nor registers the instance; both
// wait for SetActive(true) and then happen without a step.
TEST(MonoSingleton, InitRunsBeforeTheFirstFrameOnInactiveNodesAtActivation) {
  TestWorld w;
  SceneNode& n = w.engine().CreateNode("M");
  n.SetActive(false);
  Counter& c = n.AddComponent<Counter>();
  EXPECT_EQ(c.inits, 0);
  EXPECT_EQ(Counter::Instance(), nullptr);
  n.SetActive(true);
  EXPECT_EQ(c.inits, 1);
  EXPECT_EQ(Counter::Instance(), &c);
}

TEST(MonoSingleton, DestroyedManagerReadsEmptyUntilANewOne) {
  TestWorld w;
  SceneNode& n = w.engine().CreateNode("M");
  n.AddComponent<Counter>();
  w.engine().Destroy(n);
  w.Step();
  // Drops earlier messages, so the single error counted below comes from the access after the
  // removal.
  w.log.Clear();
  EXPECT_EQ(Counter::Instance(), nullptr);
  EXPECT_EQ(w.log.Count(LogLevel::Error, "Counter is NULL"), 1);
  Counter& again = w.engine().CreateNode("M2").AddComponent<Counter>();
  EXPECT_EQ(Counter::Instance(), &again);
}

// A script on a node of its own and a count of the delayed calls that reached it.
class ScriptExtensionsTest : public ::testing::Test {
 protected:
  // Schedules one counted call on the script after `delay` seconds.
  void InvokeCounted(float delay) {
    ScriptExtensions::Invoke(
        s, [this] { ++calls; }, delay);
  }

  // Order matters: the node is created from the world and the script is added to the node, and
  // members are initialised as declared.
  TestWorld w;
  SceneNode& n = w.engine().CreateNode("S");
  Plain& s = n.AddComponent<Plain>();
  int calls = 0;
};

TEST_F(ScriptExtensionsTest, ZeroDelayCallsInTheNextFrameNotInside) {
  InvokeCounted(0.0f);
  EXPECT_EQ(calls, 0);
  w.Step();
  EXPECT_EQ(calls, 1);
  // Further frames show that the call is made once and not repeated.
  w.Steps(3);
  EXPECT_EQ(calls, 1);
}

// The later call is scheduled first, so the order of scheduling alone would give the wrong result.
TEST_F(ScriptExtensionsTest, CallsFireInTheOrderOfTheirEndTimes) {
  std::vector<std::string> order;
  ScriptExtensions::Invoke(
      s, [&] { order.push_back("late"); }, 0.5f);
  ScriptExtensions::Invoke(
      s, [&] { order.push_back("early"); }, 0.2f);
  w.RunFor(0.3f);
  EXPECT_EQ(order, (std::vector<std::string>{"early"}));
  w.RunFor(0.3f);
  EXPECT_EQ(order, (std::vector<std::string>{"early", "late"}));
}

TEST_F(ScriptExtensionsTest, DeactivationHalfWayCancelsForGood) {
  InvokeCounted(0.5f);
  w.RunFor(0.25f);
  n.SetActive(false);
  w.Step();
  n.SetActive(true);
  // Only 0.25 s of the delay was left, so a call that had merely been paused would fire within
  // this second.
  w.RunFor(1.0f);
  EXPECT_EQ(calls, 0);
}

TEST_F(ScriptExtensionsTest, DestroyedScriptNeverSeesTheCall) {
  InvokeCounted(0.1f);
  w.engine().Destroy(n);
  w.RunFor(0.5f);
  EXPECT_EQ(calls, 0);
}

// Only deactivating the node cancels a call, as tested above; a disabled script on an active node
// still gets it.
TEST_F(ScriptExtensionsTest, DisablingTheScriptKeepsTheCall) {
  InvokeCounted(0.1f);
  s.SetEnabled(false);
  w.RunFor(0.2f);
  EXPECT_EQ(calls, 1);
}

}  // namespace
