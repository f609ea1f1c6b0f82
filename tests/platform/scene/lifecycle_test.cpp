#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene/scene_builder.h"
#include "tests/support/test_world.h"

namespace {

std::vector<std::string> calls;

struct Recorder : Script {
  std::string label = "r";
  void OnCreate() override { calls.push_back(label + ".create"); }
  void OnFirstFrame() override { calls.push_back(label + ".first"); }
  void OnPhysicsStep() override { calls.push_back(label + ".step"); }
  void OnFrame() override { calls.push_back(label + ".frame"); }
  void OnAfterFrame() override { calls.push_back(label + ".after"); }
};

struct EarlyRecorder : Recorder {
  static constexpr int kExecutionOrder = -50;
};

// The hooks recorded, without the physics steps (their count depends on the accumulated time).
std::vector<std::string> WithoutSteps() {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.find(".step") == std::string::npos) out.push_back(c);
  return out;
}

class Lifecycle : public testing::Test {
 protected:
  void SetUp() override { calls.clear(); }
  TestWorld world;
};

TEST_F(Lifecycle, ABatchCreatesByExecutionOrderThenHierarchy) {
  SceneBuilder b(world.engine());
  SceneNode& a = b.AddNode("a");
  b.AddNode("b", &a).AddComponent<Recorder>().label = "late";
  a.AddComponent<Recorder>().label = "first";
  b.AddNode("c").AddComponent<EarlyRecorder>().label = "early";
  EXPECT_TRUE(calls.empty()) << "no hook before the batch is committed";
  b.Commit();
  EXPECT_EQ(calls, (std::vector<std::string>{"early.create", "first.create", "late.create"}));
}

TEST_F(Lifecycle, FirstFrameAtTheStartPointThenHooksInFrameOrder) {
  SceneNode& n = world.engine().CreateNode("n");
  n.AddComponent<Recorder>();
  EXPECT_EQ(calls, (std::vector<std::string>{"r.create"}));
  calls.clear();
  world.Step(0.02f);  // one physics step
  EXPECT_EQ(calls, (std::vector<std::string>{"r.first", "r.step", "r.frame", "r.after"}));
}

TEST_F(Lifecycle, InactiveNodeCreatesOnFirstActivationOnly) {
  SceneNode& n = world.engine().CreateNode("n");
  n.SetActive(false);
  auto& r = n.AddComponent<Recorder>();
  r.SetEnabled(false);
  world.Step();
  EXPECT_TRUE(calls.empty());
  n.SetActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"r.create"}));
  n.SetActive(false);
  n.SetActive(true);
  world.Step();
  EXPECT_EQ(calls.size(), 1u) << "created once; disabled, so no first frame";
  r.SetEnabled(true);
  calls.clear();
  world.Step(0.01f);
  EXPECT_EQ(WithoutSteps(), (std::vector<std::string>{"r.first", "r.frame", "r.after"}));
}

TEST_F(Lifecycle, ScriptEnabledDuringTasksStartsBeforeAfterFrameHooks) {
  SceneNode& host = world.engine().CreateNode("host");
  auto& driver = host.AddComponent<Recorder>();
  driver.label = "d";
  auto& late = world.engine().CreateNode("late").AddComponent<Recorder>();
  late.label = "l";
  late.SetEnabled(false);
  world.Step(0.01f);
  calls.clear();
  driver.StartTask([](Recorder& s) -> FrameTask {
    co_await NextFrame{};
    s.SetEnabled(true);
  }(late));
  world.Step(0.01f);
  EXPECT_EQ(WithoutSteps(), (std::vector<std::string>{"d.frame", "l.first", "d.after", "l.after"}));
}

TEST_F(Lifecycle, RemovalWaitsForTheEndOfTheFrame) {
  SceneNode& n = world.engine().CreateNode("n");
  auto& r = n.AddComponent<Recorder>();
  Ref<SceneNode> ref(&n);
  Ref<Recorder> script(&r);
  world.Step();
  world.engine().Destroy(n);
  world.engine().Destroy(n);  // twice does nothing more
  EXPECT_TRUE(n.MarkedForRemoval());
  EXPECT_FALSE(ref.IsEmpty());
  world.Step();
  EXPECT_TRUE(ref.IsEmpty());
  EXPECT_TRUE(script.IsEmpty());
}

TEST_F(Lifecycle, DelayedRemovalAtTheFirstFrameThatReachesTheDelay) {
  SceneNode& n = world.engine().CreateNode("n");
  Ref<SceneNode> ref(&n);
  world.engine().Destroy(n, 0.1f);
  for (int i = 0; i < 5; ++i) {
    world.Step();
    ASSERT_FALSE(ref.IsEmpty()) << "frame " << i;
  }
  world.Step();  // 6 frames of 1/60 = 0.1 s
  EXPECT_TRUE(ref.IsEmpty());
}

TEST_F(Lifecycle, SceneLoadKeepsOnlySurvivingNodes) {
  world.engine().SetBuildList({{.name = "Boot",
                                .file = "",
                                .build =
                                    [](SceneBuilder& b) {
                                      b.AddNode("keeper").SetSurviveSceneLoads(true);
                                      b.AddNode("boot-only");
                                    }},
                               {.name = "Game", .file = "", .build = [](SceneBuilder& b) {
                                  b.AddNode("game").AddComponent<Recorder>().label = "g";
                                }}});
  ASSERT_TRUE(world.engine().LoadScene(0));
  EXPECT_NE(world.engine().FindNode("boot-only"), nullptr);
  world.Step();
  world.engine().QueueUiAction([&] {
    ASSERT_TRUE(world.engine().LoadScene("Game"));
    EXPECT_NE(world.engine().FindNode("boot-only"), nullptr)
        << "load happens at the end of the frame";
  });
  world.Step();
  EXPECT_EQ(world.engine().FindNode("boot-only"), nullptr);
  EXPECT_NE(world.engine().FindNode("keeper"), nullptr);
  EXPECT_NE(world.engine().FindNode("game"), nullptr);
  EXPECT_EQ(world.engine().SceneName(), "Game");
  EXPECT_EQ(calls, (std::vector<std::string>{"g.create"}));
}

TEST_F(Lifecycle, SeveralLoadRequestsInOneFrameGiveOneLoadOfTheLast) {
  int builds0 = 0, builds1 = 0;
  world.engine().SetBuildList(
      {{.name = "A", .file = "", .build = [&](SceneBuilder&) { ++builds0; }},
       {.name = "B", .file = "", .build = [&](SceneBuilder&) { ++builds1; }}});
  world.engine().CreateNode("n").AddComponent<Recorder>();
  world.Step();
  world.engine().QueueUiAction([&] {
    world.engine().LoadScene(1);
    world.engine().LoadScene(0);
  });
  world.Step();
  EXPECT_EQ(builds0, 1);
  EXPECT_EQ(builds1, 0);
}

}  // namespace

namespace {

FrameTask CountFrames(int& n) {
  while (true) {
    ++n;
    co_await NextFrame{};
  }
}

TEST_F(Lifecycle, SceneLoadEndsEveryTaskOfTheOldSceneButNotOfSurvivors) {
  world.engine().SetBuildList({{.name = "A",
                                .file = "",
                                .build =
                                    [](SceneBuilder& b) {
                                      b.AddNode("keeper").SetSurviveSceneLoads(true);
                                      b.AddNode("old");
                                    }},
                               {.name = "B", .file = "", .build = [](SceneBuilder&) {}}});
  ASSERT_TRUE(world.engine().LoadScene(0));
  int kept = 0, old = 0;
  world.engine().FindNode("keeper")->AddComponent<Recorder>().StartTask(CountFrames(kept));
  world.engine().FindNode("old")->AddComponent<Recorder>().StartTask(CountFrames(old));
  world.engine().LoadScene(1);
  world.Step();
  const int oldAtLoad = old, keptAtLoad = kept;
  world.Steps(3);
  EXPECT_EQ(old, oldAtLoad);
  EXPECT_EQ(kept, keptAtLoad + 3);
}

TEST(Liveness, HandlesReadEmptyAfterTheEngineIsGone) {
  Ref<SceneNode> node;
  Ref<Recorder> script;
  {
    TestWorld w;
    SceneNode& n = w.engine().CreateNode("n");
    node = &n;
    script = &n.AddComponent<Recorder>();
    ASSERT_FALSE(node.IsEmpty());
  }
  EXPECT_TRUE(node.IsEmpty());
  EXPECT_TRUE(script.IsEmpty());
  EXPECT_TRUE(node == nullptr);
}

}  // namespace
