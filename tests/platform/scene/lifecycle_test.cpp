// Engine rules of objects, of the script lifecycle and of scene loads, each with the test that
// fails when it is broken (suites of other folders in brackets).
//
// Objects and liveness
// - Handles read empty when never set, once destroyed, and after their engine is gone:
//     [core] Ref.*, Liveness.HandlesReadEmptyAfterTheEngineIsGone
// - Singletons and the task host are such handles: [library] TaskHost.*, MonoSingleton.*
// - One engine at a time: Liveness.ASecondEngineIsAProgrammerError
// - A node marked for removal stays live, its hooks included, until the sweep:
//     Lifecycle.ANodeMarkedForRemovalRunsItsHooksUntilTheSweep
// - ... but takes part in no further contact or query:
//     [physics] Contacts.NodesMarkedForRemovalTakePartInNoFurtherContact,
//     Queries.OverlapSphereListsLiveCollidersInCreationOrder
// - Removing twice, or inside a removed subtree, does nothing more:
//     Lifecycle.RemovingTwiceOrInsideARemovedSubtreeDoesNothingMore
// - A required reference left empty, or naming a node without the script, fails the load:
//     [scene files] BrokenScenes.*
// - A use of an empty handle writes one error: Nodes.UseOfAnEmptyReferenceLogsOneError
// - A hook that fails ends that call only, with one error, and the engine carries on:
//     HookErrors.*, Lifecycle.ACreationHookThatFailsLeavesTheScriptCreatedAndStarting,
//     Lifecycle.AUiActionThatFailsIsLoggedAndTheNextOneRuns
// Script lifecycle
// - Creation once, when first active in the hierarchy, enabled or not:
//     Lifecycle.InactiveNodeCreatesOnFirstActivationOnly, CreationBatches.*
// - A batch (scene load, instantiation, activation) creates by execution order, then hierarchy
//   order: CreationBatches.*
// - First frame at the first of the three start points after the script is enabled and active:
//     FirstFrameStartPoints.*, Lifecycle.FirstFrameAtTheStartPointThenHooksInFrameOrder
// - Never on an inactive node: FirstFrameWaits.*
// - At one start point, by execution order, then by the order they became pending:
//     Lifecycle.AtOneStartPointByExecutionOrderThenTheOrderTheyBecamePending
// - Scripts that become pending during a start point's batch wait for the next one:
//     FirstFrameStartPoints.*/InAFirstFrameHook*
// - No physics-step, per-frame or after-frame hook before the first frame:
//     ScriptsMadeDuringAFrame.*
// - Those hooks reach enabled scripts on active nodes only: HooksStop.*
// - ... by execution order, then creation order (not attachment order): CreationOrder.*
// - No hook at all once removed, later in the same frame included:
//     RemovedScripts.*, Lifecycle.ARemovedScriptGetsNoHookEvenBeforeItsFirstFrameOrItsCreation
// - Contact hooks reach the collider's own node's scripts, from a snapshot:
//     [physics] Contacts.*, PairRules.*, MidContact.*
// - Execution orders of the managers: [app] ManagerOrders.*
// - Deactivation stops the tasks of every script it makes inactive, for good: TaskOwners.*
// - Disabling stops hooks, not tasks: HooksStop.*, FrameTasks.DisablingTheScriptKeepsItsTasks
// - No task or delayed call starts on an inactive node (a warning):
//     FrameTasks.StartingOnAnInactiveNodeWarnsAndDoesNothing
// - Removal at the end of the frame, or of the first frame that reaches the delay:
//     Lifecycle.RemovalWaitsForTheEndOfTheFrame,
//     Lifecycle.DelayedRemovalAtTheFirstFrameThatReachesTheDelay
// - A removed node takes its subtree, scripts and tasks:
//     Lifecycle.RemovalTakesTheSubtreeItsScriptsAndTheirTasks
// Scenes
// - By build index or name; an unknown one is refused:
//     Lifecycle.ScenesByIndexOrNameAndAnUnknownOneIsRefused
// - Loaded at the end of the frame, survivors kept: Lifecycle.SceneLoadKeepsOnlySurvivingNodes
// - Several requests in one frame give one load, the last:
//     Lifecycle.SeveralLoadRequestsInOneFrameGiveOneLoadOfTheLast
// - The old scene's tasks end, the survivors' go on:
//     Lifecycle.SceneLoadEndsEveryTaskOfTheOldSceneButNotOfSurvivors
// - A load asked for by a creation hook never destroys the scene under that hook:
//     Lifecycle.ALoadAskedForByACreationHookOutsideAFrameWaitsForTheEndOfTheNextFrame
// - Files under assets, templates by asset path, references remapped to the clone, bad content
//   failing with the file and the JSON path: [scene files] SceneFiles.*, BrokenScenes.*

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "platform/scene/node_template.h"
#include "platform/scene/scene_builder.h"
#include "tests/platform/scene/hook_log.h"
#include "tests/support/test_world.h"

namespace {

using Calls = std::vector<std::string>;
Calls& calls = HookCalls();

// The hooks recorded, without the physics steps (their count depends on the accumulated time).
Calls WithoutSteps() {
  Calls out;
  for (const auto& c : calls)
    if (c.find(".step") == std::string::npos) out.push_back(c);
  return out;
}

Recorder& AddRecorder(SceneNode& node, const std::string& label, bool enabled = true) {
  return node.AddComponent<Recorder>(label, enabled);
}

class Lifecycle : public testing::Test {
 protected:
  Lifecycle() { calls.clear(); }
  Engine& engine() { return world.engine(); }
  TestWorld world;
};

// ---- Creation ----

TEST_F(Lifecycle, FirstFrameAtTheStartPointThenHooksInFrameOrder) {
  SceneNode& n = engine().CreateNode("n");
  n.AddComponent<Recorder>();
  EXPECT_EQ(calls, (Calls{"r.create"}));
  calls.clear();
  world.Step(0.02f);  // one physics step
  EXPECT_EQ(calls, (Calls{"r.first", "r.step", "r.frame", "r.after"}));
}

TEST_F(Lifecycle, InactiveNodeCreatesOnFirstActivationOnly) {
  SceneNode& n = engine().CreateNode("n");
  n.SetActive(false);
  auto& r = n.AddComponent<Recorder>();
  r.SetEnabled(false);
  world.Step();
  EXPECT_TRUE(calls.empty());
  n.SetActive(true);
  EXPECT_EQ(calls, (Calls{"r.create"}));
  n.SetActive(false);
  n.SetActive(true);
  world.Step();
  EXPECT_EQ(calls.size(), 1u) << "created once; disabled, so no first frame";
  r.SetEnabled(true);
  calls.clear();
  world.Step(0.01f);
  EXPECT_EQ(WithoutSteps(), (Calls{"r.first", "r.frame", "r.after"}));
}

// The three kinds of batch, each given the same tree:
//   root [root]
//     left [left, left-early]
//       leaf [leaf-early]
//     right [right]
// with the scripts attached in another order than the hierarchy's.
enum class Batch { SceneLoad, Instantiation, Activation };

template <class AddNode>
SceneNode& BuildTree(AddNode add) {
  SceneNode& root = add("root", nullptr);
  SceneNode& left = add("left", &root);
  SceneNode& leaf = add("leaf", &left);
  SceneNode& right = add("right", &root);
  AddRecorder(right, "right");
  leaf.AddComponent<EarlyRecorder>("leaf-early");
  AddRecorder(left, "left");
  left.AddComponent<EarlyRecorder>("left-early");
  AddRecorder(root, "root");
  return root;
}

SceneNode& BuildTreeInto(SceneBuilder& b) {
  return BuildTree(
      [&](const char* name, SceneNode* parent) -> SceneNode& { return b.AddNode(name, parent); });
}

const char* Name(Batch value) {
  switch (value) {
    case Batch::SceneLoad:
      return "SceneLoad";
    case Batch::Instantiation:
      return "Instantiation";
    case Batch::Activation:
      return "ActivationOfASubtree";
  }
  return "?";
}
void PrintTo(Batch value, std::ostream* os) {
  *os << Name(value);
}

class CreationBatches : public Lifecycle, public testing::WithParamInterface<Batch> {};

TEST_P(CreationBatches, RunByExecutionOrderThenHierarchyOrder) {
  switch (GetParam()) {
    case Batch::SceneLoad:
      engine().SetBuildList({{.name = "S", .file = "", .build = [](SceneBuilder& b) {
                                BuildTreeInto(b);
                                EXPECT_TRUE(calls.empty()) << "no hook before the batch is added";
                              }}});
      ASSERT_TRUE(engine().LoadScene(0));
      break;
    case Batch::Instantiation:
      ASSERT_NE(NodeTemplate::FromCode("Tree", BuildTreeInto)->Instantiate(Vec3{}), nullptr);
      break;
    case Batch::Activation: {
      SceneNode& root = BuildTree([&](const char* name, SceneNode* parent) -> SceneNode& {
        SceneNode& n = engine().CreateNode(name, parent);
        if (!parent) n.SetActive(false);
        return n;
      });
      EXPECT_TRUE(calls.empty());
      root.SetActive(true);
      break;
    }
  }
  EXPECT_EQ(calls, (Calls{"left-early.create", "leaf-early.create", "root.create", "left.create",
                          "right.create"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, CreationBatches,
                         testing::Values(Batch::SceneLoad, Batch::Instantiation, Batch::Activation),
                         [](const auto& info) { return std::string(Name(info.param)); });

// ---- Hook order: execution order, then creation order ----

// Ways in which script "b", attached before script "a", is created after it.
enum class LateCreation { InactiveNode, InactiveParent, BuilderBatch };

const char* Name(LateCreation value) {
  switch (value) {
    case LateCreation::InactiveNode:
      return "OnANodeActivatedLater";
    case LateCreation::InactiveParent:
      return "UnderAParentActivatedLater";
    case LateCreation::BuilderBatch:
      return "InABatchAddedLater";
  }
  return "?";
}
void PrintTo(LateCreation value, std::ostream* os) {
  *os << Name(value);
}

class CreationOrder : public Lifecycle, public testing::WithParamInterface<LateCreation> {};

TEST_P(CreationOrder, NotAttachmentOrderDecidesTheHooksOfEachFrame) {
  std::function<void()> createB;
  SceneBuilder builder(engine());
  switch (GetParam()) {
    case LateCreation::InactiveNode: {
      SceneNode& n = engine().CreateNode("b");
      n.SetActive(false);
      AddRecorder(n, "b");
      createB = [&n] { n.SetActive(true); };
      break;
    }
    case LateCreation::InactiveParent: {
      SceneNode& parent = engine().CreateNode("parent");
      parent.SetActive(false);
      AddRecorder(engine().CreateNode("b", &parent), "b");
      createB = [&parent] { parent.SetActive(true); };
      break;
    }
    case LateCreation::BuilderBatch:
      AddRecorder(builder.AddNode("b"), "b");
      createB = [&builder] { builder.Commit(); };
      break;
  }
  AddRecorder(engine().CreateNode("a"), "a");
  createB();
  engine().CreateNode("e").AddComponent<EarlyRecorder>("e");
  ASSERT_EQ(calls, (Calls{"a.create", "b.create", "e.create"}));
  calls.clear();
  world.Step(0.02f);
  EXPECT_EQ(calls, (Calls{"e.first", "a.first", "b.first", "e.step", "a.step", "b.step", "e.frame",
                          "a.frame", "b.frame", "e.after", "a.after", "b.after"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, CreationOrder,
                         testing::Values(LateCreation::InactiveNode, LateCreation::InactiveParent,
                                         LateCreation::BuilderBatch),
                         [](const auto& info) { return std::string(Name(info.param)); });

// ---- First frame ----

// A driver "d" and a script "n" created after it; "n" is enabled, or its node activated, at a
// point of the frame. Two frames of one physics step each.
struct StartPointCase {
  When when;
  Calls calls;
};
void PrintTo(const StartPointCase& c, std::ostream* os) {
  *os << WhenName(c.when);
}
enum class MadeEligible { ByEnabling, ByActivatingItsNode };
const char* Name(MadeEligible how) {
  return how == MadeEligible::ByEnabling ? "ByEnabling" : "ByActivatingItsNode";
}
void PrintTo(MadeEligible how, std::ostream* os) {
  *os << Name(how);
}

class FirstFrameStartPoints
    : public Lifecycle,
      public testing::WithParamInterface<std::tuple<StartPointCase, MadeEligible>> {};

TEST_P(FirstFrameStartPoints, FirstFrameAtTheFirstStartPointAfterBecomingEnabledAndActive) {
  const auto& [point, how] = GetParam();
  Recorder& d = AddRecorder(engine().CreateNode("d"), "d");
  SceneNode& node = engine().CreateNode("n");
  Recorder& n = AddRecorder(node, "n");
  // Pending since its creation: no longer.
  if (how == MadeEligible::ByEnabling)
    n.SetEnabled(false);
  else
    node.SetActive(false);
  if (point.when != When::FirstFrame) world.Step(0.02f);
  calls.clear();
  At(point.when, d, [&] {
    if (how == MadeEligible::ByEnabling)
      n.SetEnabled(true);
    else
      node.SetActive(true);
  });
  world.Step(0.02f);
  calls.push_back("|");
  world.Step(0.02f);
  EXPECT_EQ(calls, point.calls);
}

const Calls kNextFrameBoth = {"d.step", "n.step", "d.frame", "n.frame", "d.after", "n.after"};

Calls Then(Calls first, const Calls& rest) {
  first.push_back("|");
  first.insert(first.end(), rest.begin(), rest.end());
  return first;
}

INSTANTIATE_TEST_SUITE_P(
    Points, FirstFrameStartPoints,
    testing::Combine(
        testing::Values(
            // The start point before the physics phase.
            StartPointCase{When::Outside, Then({"n.first", "d.step", "n.step", "d.frame", "n.frame",
                                                "d.after", "n.after"},
                                               kNextFrameBoth)},
            // Pending during a start point's batch: waits for the next start point.
            StartPointCase{When::FirstFrame, Then({"d.first", "d.step", "n.first", "d.frame",
                                                   "n.frame", "d.after", "n.after"},
                                                  kNextFrameBoth)},
            // The start point before the per-frame hooks.
            StartPointCase{When::PhysicsStep,
                           Then({"d.step", "n.first", "d.frame", "n.frame", "d.after", "n.after"},
                                kNextFrameBoth)},
            // UI actions run at that start point, after its batch: the next one is before the
            // after-frame hooks.
            StartPointCase{
                When::UiAction,
                Then({"d.step", "d.frame", "n.first", "d.after", "n.after"}, kNextFrameBoth)},
            StartPointCase{When::Frame, Then({"d.step", "d.frame", "n.first", "d.after", "n.after"},
                                             kNextFrameBoth)},
            // The start point before the after-frame hooks.
            StartPointCase{When::Task, Then({"d.step", "d.frame", "n.first", "d.after", "n.after"},
                                            kNextFrameBoth)},
            StartPointCase{When::AfterFrame, Then({"d.step", "d.frame", "d.after"},
                                                  {"n.first", "d.step", "n.step", "d.frame",
                                                   "n.frame", "d.after", "n.after"})}),
        testing::Values(MadeEligible::ByEnabling, MadeEligible::ByActivatingItsNode)),
    [](const auto& info) {
      return std::string(WhenName(std::get<0>(info.param).when)) + Name(std::get<1>(info.param));
    });

TEST_F(Lifecycle, AtOneStartPointByExecutionOrderThenTheOrderTheyBecamePending) {
  Recorder& x = AddRecorder(engine().CreateNode("x"), "x");
  Recorder& y = AddRecorder(engine().CreateNode("y"), "y", false);
  EarlyRecorder& e = engine().CreateNode("e").AddComponent<EarlyRecorder>("e", false);
  calls.clear();
  x.SetEnabled(false);  // pending since its creation: no longer
  y.SetEnabled(true);
  x.SetEnabled(true);
  e.SetEnabled(true);
  world.Step(0.01f);  // no physics step
  EXPECT_EQ(calls, (Calls{"e.first", "y.first", "x.first", "e.frame", "x.frame", "y.frame",
                          "e.after", "x.after", "y.after"}))
      << "first frames in pending order, the other hooks in creation order";
}

// A created script whose node goes inactive before its first frame, in three ways.
enum class Inactive { OwnNode, Ancestor, EnabledWhileInactive };

const char* Name(Inactive value) {
  switch (value) {
    case Inactive::OwnNode:
      return "ItsOwnNodeDeactivated";
    case Inactive::Ancestor:
      return "AnAncestorDeactivated";
    case Inactive::EnabledWhileInactive:
      return "EnabledWhileItsNodeIsInactive";
  }
  return "?";
}
void PrintTo(Inactive value, std::ostream* os) {
  *os << Name(value);
}

class FirstFrameWaits : public Lifecycle, public testing::WithParamInterface<Inactive> {};

TEST_P(FirstFrameWaits, ForTheFirstStartPointAfterItsNodeBecomesActive) {
  SceneNode& parent = engine().CreateNode("parent");
  SceneNode& node = engine().CreateNode("n", &parent);
  Recorder& r = AddRecorder(node, "r");
  SceneNode& toggled = GetParam() == Inactive::Ancestor ? parent : node;
  if (GetParam() == Inactive::EnabledWhileInactive) r.SetEnabled(false);
  toggled.SetActive(false);
  if (GetParam() == Inactive::EnabledWhileInactive) r.SetEnabled(true);
  calls.clear();
  world.Steps(2, 0.02f);
  EXPECT_TRUE(calls.empty()) << "no hook on an inactive node";
  toggled.SetActive(true);
  world.Step(0.02f);
  EXPECT_EQ(calls, (Calls{"r.first", "r.step", "r.frame", "r.after"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstFrameWaits,
                         testing::Values(Inactive::OwnNode, Inactive::Ancestor,
                                         Inactive::EnabledWhileInactive),
                         [](const auto& info) { return std::string(Name(info.param)); });

// A driver "d" makes script "n" (on a new active node) at a point of a frame of two physics
// steps: "n" gets no hook of that frame before its first frame.
struct MadeDuringAFrame {
  When when;
  Calls calls;
};
void PrintTo(const MadeDuringAFrame& c, std::ostream* os) {
  *os << WhenName(c.when);
}

class ScriptsMadeDuringAFrame : public Lifecycle,
                                public testing::WithParamInterface<MadeDuringAFrame> {};

TEST_P(ScriptsMadeDuringAFrame, GetNoHookBeforeTheirFirstFrame) {
  Recorder& d = AddRecorder(engine().CreateNode("d"), "d");
  if (GetParam().when != When::FirstFrame) world.Step(0.04f);
  calls.clear();
  At(GetParam().when, d, [this] { AddRecorder(engine().CreateNode("n"), "n"); });
  world.Step(0.04f);
  EXPECT_EQ(calls, GetParam().calls);
}

INSTANTIATE_TEST_SUITE_P(
    Points, ScriptsMadeDuringAFrame,
    testing::Values(MadeDuringAFrame{When::FirstFrame,
                                     {"d.first", "n.create", "d.step", "d.step", "n.first",
                                      "d.frame", "n.frame", "d.after", "n.after"}},
                    MadeDuringAFrame{When::PhysicsStep,
                                     {"d.step", "n.create", "d.step", "n.first", "d.frame",
                                      "n.frame", "d.after", "n.after"}},
                    MadeDuringAFrame{When::Frame,
                                     {"d.step", "d.step", "d.frame", "n.create", "n.first",
                                      "d.after", "n.after"}},
                    MadeDuringAFrame{When::Task,
                                     {"d.step", "d.step", "d.frame", "n.create", "n.first",
                                      "d.after", "n.after"}},
                    MadeDuringAFrame{When::AfterFrame,
                                     {"d.step", "d.step", "d.frame", "d.after", "n.create"}}),
    [](const auto& info) { return std::string(WhenName(info.param.when)); });

// ---- Enabled, active, removed ----

enum class Off { Disabled, NodeInactive, AncestorInactive };

const char* Name(Off value) {
  switch (value) {
    case Off::Disabled:
      return "Disabled";
    case Off::NodeInactive:
      return "NodeInactive";
    case Off::AncestorInactive:
      return "AncestorInactive";
  }
  return "?";
}
void PrintTo(Off value, std::ostream* os) {
  *os << Name(value);
}

class HooksStop : public Lifecycle, public testing::WithParamInterface<Off> {};

TEST_P(HooksStop, WhileDisabledOrInactiveAndResumeWithoutASecondFirstFrame) {
  SceneNode& parent = engine().CreateNode("parent");
  SceneNode& node = engine().CreateNode("n", &parent);
  Recorder& r = AddRecorder(node, "r");
  world.Step(0.02f);
  calls.clear();
  auto set = [&](bool on) {
    switch (GetParam()) {
      case Off::Disabled:
        r.SetEnabled(on);
        break;
      case Off::NodeInactive:
        node.SetActive(on);
        break;
      case Off::AncestorInactive:
        parent.SetActive(on);
        break;
    }
  };
  set(false);
  world.Steps(2, 0.02f);
  EXPECT_TRUE(calls.empty());
  set(true);
  world.Step(0.02f);
  EXPECT_EQ(calls, (Calls{"r.step", "r.frame", "r.after"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, HooksStop,
                         testing::Values(Off::Disabled, Off::NodeInactive, Off::AncestorInactive),
                         [](const auto& info) { return std::string(Name(info.param)); });

// Script "n", after the driver "d" in every hook list, is removed at a point of a frame of two
// physics steps.
struct RemovedAt {
  When when;
  Calls calls;
};
void PrintTo(const RemovedAt& c, std::ostream* os) {
  *os << WhenName(c.when);
}

class RemovedScripts : public Lifecycle, public testing::WithParamInterface<RemovedAt> {};

TEST_P(RemovedScripts, GetNoHookOnceRemovedLaterInTheSameFrameIncluded) {
  Recorder& d = AddRecorder(engine().CreateNode("d"), "d");
  SceneNode& node = engine().CreateNode("n");
  Recorder& n = AddRecorder(node, "n");
  Ref<Recorder> ref(&n);
  world.Step(0.04f);
  calls.clear();
  At(GetParam().when, d, [&node, &n] { node.RemoveComponent(n); });
  world.Step(0.04f);
  EXPECT_EQ(calls, GetParam().calls);
  EXPECT_TRUE(ref.IsEmpty()) << "destroyed at the end of the frame";
}

INSTANTIATE_TEST_SUITE_P(
    Points, RemovedScripts,
    testing::Values(
        RemovedAt{When::PhysicsStep, {"d.step", "d.step", "d.frame", "d.after"}},
        RemovedAt{When::Frame, {"d.step", "n.step", "d.step", "n.step", "d.frame", "d.after"}},
        RemovedAt{When::Task,
                  {"d.step", "n.step", "d.step", "n.step", "d.frame", "n.frame", "d.after"}},
        RemovedAt{When::AfterFrame,
                  {"d.step", "n.step", "d.step", "n.step", "d.frame", "n.frame", "d.after"}}),
    [](const auto& info) { return std::string(WhenName(info.param.when)); });

TEST_F(Lifecycle, ARemovedScriptGetsNoHookEvenBeforeItsFirstFrameOrItsCreation) {
  SceneNode& pending = engine().CreateNode("pending");
  pending.RemoveComponent(AddRecorder(pending, "pending"));
  SceneNode& uncreated = engine().CreateNode("uncreated");
  uncreated.SetActive(false);
  uncreated.RemoveComponent(AddRecorder(uncreated, "uncreated"));
  uncreated.SetActive(true);
  world.Step(0.02f);
  EXPECT_EQ(calls, (Calls{"pending.create"}));
}

TEST_F(Lifecycle, ANodeMarkedForRemovalRunsItsHooksUntilTheSweep) {
  Recorder& d = AddRecorder(engine().CreateNode("d"), "d");
  SceneNode& node = engine().CreateNode("n");
  Recorder& n = AddRecorder(node, "n");
  Ref<SceneNode> ref(&node);
  world.Step(0.02f);
  calls.clear();
  d.once[Hook::Frame] = [&] {
    engine().Destroy(node);
    EXPECT_FALSE(ref.IsEmpty());
    EXPECT_TRUE(n.MarkedForRemoval());
  };
  world.Step(0.02f);
  EXPECT_EQ(calls, (Calls{"d.step", "n.step", "d.frame", "n.frame", "d.after", "n.after"}));
  EXPECT_TRUE(ref.IsEmpty());
}

TEST_F(Lifecycle, RemovalWaitsForTheEndOfTheFrame) {
  SceneNode& n = engine().CreateNode("n");
  auto& r = n.AddComponent<Recorder>();
  Ref<SceneNode> ref(&n);
  Ref<Recorder> script(&r);
  world.Step();
  engine().Destroy(n);
  EXPECT_TRUE(n.MarkedForRemoval());
  EXPECT_FALSE(ref.IsEmpty());
  world.Step();
  EXPECT_TRUE(ref.IsEmpty());
  EXPECT_TRUE(script.IsEmpty());
}

TEST_F(Lifecycle, RemovingTwiceOrInsideARemovedSubtreeDoesNothingMore) {
  SceneNode& parent = engine().CreateNode("parent");
  SceneNode& child = engine().CreateNode("child", &parent);
  Ref<SceneNode> parentRef(&parent), childRef(&child);
  engine().Destroy(parent);
  const std::uint64_t version = engine().HierarchyVersion();
  engine().Destroy(parent);
  engine().Destroy(child);
  engine().Destroy(child, 0.5f);
  EXPECT_EQ(engine().HierarchyVersion(), version);
  world.Step();
  EXPECT_TRUE(parentRef.IsEmpty());
  EXPECT_TRUE(childRef.IsEmpty());
  world.RunFor(1.0f);
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 0);
}

FrameTask CountFrames(int& n) {
  while (true) {
    ++n;
    co_await NextFrame{};
  }
}

TEST_F(Lifecycle, RemovalTakesTheSubtreeItsScriptsAndTheirTasks) {
  SceneNode& parent = engine().CreateNode("parent");
  SceneNode& child = engine().CreateNode("child", &parent);
  Recorder& r = AddRecorder(child, "c");
  int frames = 0;
  r.StartTask(CountFrames(frames));
  Ref<SceneNode> childRef(&child);
  Ref<Recorder> script(&r);
  engine().Destroy(parent);
  world.Step();
  EXPECT_TRUE(childRef.IsEmpty());
  EXPECT_TRUE(script.IsEmpty());
  EXPECT_EQ(engine().Tasks().Count(), 0u);
  const int atRemoval = frames;
  world.Steps(3);
  EXPECT_EQ(frames, atRemoval);
}

TEST_F(Lifecycle, DelayedRemovalAtTheFirstFrameThatReachesTheDelay) {
  SceneNode& n = engine().CreateNode("n");
  Ref<SceneNode> ref(&n);
  engine().Destroy(n, 0.1f);
  for (int i = 0; i < 5; ++i) {
    world.Step();
    ASSERT_FALSE(ref.IsEmpty()) << "frame " << i;
  }
  world.Step();  // 6 frames of 1/60 = 0.1 s
  EXPECT_TRUE(ref.IsEmpty());
}

// ---- Hooks that fail ----

struct Boom : Recorder {
  explicit Boom(Hook hook) : throwIn(hook) {}
  Hook throwIn;
  void OnCreate() override { Throw(Hook::Create); }
  void OnFirstFrame() override { Throw(Hook::First); }
  void OnPhysicsStep() override { Throw(Hook::Step); }
  void OnFrame() override { Throw(Hook::Frame); }
  void OnAfterFrame() override { Throw(Hook::After); }

 private:
  void Throw(Hook hook) {
    if (hook != throwIn) return;
    throwIn = Hook(-1);
    throw std::runtime_error("boom");
  }
};

struct Failing {
  Hook hook;
  const char* name;
};
void PrintTo(const Failing& c, std::ostream* os) {
  *os << c.name;
}

class HookErrors : public Lifecycle, public testing::WithParamInterface<Failing> {};

TEST_P(HookErrors, EndThatCallWithOneErrorAndTheEngineCarriesOn) {
  engine().CreateNode("boom").AddComponent<Boom>(GetParam().hook);
  AddRecorder(engine().CreateNode("n"), "n");
  world.Steps(2, 0.02f);
  EXPECT_EQ(calls, (Calls{"n.create", "n.first", "n.step", "n.frame", "n.after", "n.step",
                          "n.frame", "n.after"}));
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(world.log.CountContaining(LogLevel::Error, std::string("Boom.") + GetParam().name +
                                                           " ended with an exception: boom"),
            1);
}

INSTANTIATE_TEST_SUITE_P(Hooks, HookErrors,
                         testing::Values(Failing{Hook::Create, "OnCreate"},
                                         Failing{Hook::First, "OnFirstFrame"},
                                         Failing{Hook::Step, "OnPhysicsStep"},
                                         Failing{Hook::Frame, "OnFrame"},
                                         Failing{Hook::After, "OnAfterFrame"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Lifecycle, ACreationHookThatFailsLeavesTheScriptCreatedAndStarting) {
  struct Counted : Boom {
    Counted() : Boom(Hook::Create) {}
    int firsts = 0, frames = 0;
    void OnFirstFrame() override { ++firsts; }
    void OnFrame() override { ++frames; }
  };
  Counted& c = engine().CreateNode("c").AddComponent<Counted>();
  EXPECT_TRUE(c.Created());
  world.Steps(3);
  EXPECT_EQ(c.firsts, 1);
  EXPECT_EQ(c.frames, 3);
}

TEST_F(Lifecycle, AUiActionThatFailsIsLoggedAndTheNextOneRuns) {
  int ran = 0;
  engine().QueueUiAction([] { throw std::runtime_error("boom"); });
  engine().QueueUiAction([&] { ++ran; });
  world.Step();
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(world.log.Count(LogLevel::Error, "A UI action ended with an exception: boom"), 1);
}

// ---- Scenes ----

TEST_F(Lifecycle, SceneLoadKeepsOnlySurvivingNodes) {
  engine().SetBuildList({{.name = "Boot",
                          .file = "",
                          .build =
                              [](SceneBuilder& b) {
                                b.AddNode("keeper").SetSurviveSceneLoads(true);
                                b.AddNode("boot-only");
                              }},
                         {.name = "Game", .file = "", .build = [](SceneBuilder& b) {
                            AddRecorder(b.AddNode("game"), "g");
                          }}});
  ASSERT_TRUE(engine().LoadScene(0));
  EXPECT_NE(engine().FindNode("boot-only"), nullptr);
  world.Step();
  engine().QueueUiAction([&] {
    ASSERT_TRUE(engine().LoadScene("Game"));
    EXPECT_NE(engine().FindNode("boot-only"), nullptr) << "load happens at the end of the frame";
  });
  world.Step();
  EXPECT_EQ(engine().FindNode("boot-only"), nullptr);
  EXPECT_NE(engine().FindNode("keeper"), nullptr);
  EXPECT_NE(engine().FindNode("game"), nullptr);
  EXPECT_EQ(engine().SceneName(), "Game");
  EXPECT_EQ(calls, (Calls{"g.create"}));
}

TEST_F(Lifecycle, SeveralLoadRequestsInOneFrameGiveOneLoadOfTheLast) {
  int builds0 = 0, builds1 = 0;
  engine().SetBuildList({{.name = "A", .file = "", .build = [&](SceneBuilder&) { ++builds0; }},
                         {.name = "B", .file = "", .build = [&](SceneBuilder&) { ++builds1; }}});
  engine().CreateNode("n").AddComponent<Recorder>();
  world.Step();
  engine().QueueUiAction([&] {
    engine().LoadScene(1);
    engine().LoadScene(0);
  });
  world.Step();
  EXPECT_EQ(builds0, 1);
  EXPECT_EQ(builds1, 0);
}

TEST_F(Lifecycle, SceneLoadEndsEveryTaskOfTheOldSceneButNotOfSurvivors) {
  engine().SetBuildList({{.name = "A",
                          .file = "",
                          .build =
                              [](SceneBuilder& b) {
                                b.AddNode("keeper").SetSurviveSceneLoads(true);
                                b.AddNode("old");
                              }},
                         {.name = "B", .file = "", .build = [](SceneBuilder&) {}}});
  ASSERT_TRUE(engine().LoadScene(0));
  int kept = 0, old = 0;
  engine().FindNode("keeper")->AddComponent<Recorder>().StartTask(CountFrames(kept));
  engine().FindNode("old")->AddComponent<Recorder>().StartTask(CountFrames(old));
  engine().LoadScene(1);
  world.Step();
  const int oldAtLoad = old, keptAtLoad = kept;
  world.Steps(3);
  EXPECT_EQ(old, oldAtLoad);
  EXPECT_EQ(kept, keptAtLoad + 3);
}

struct Loader : Recorder {
  void OnCreate() override {
    Recorder::OnCreate();
    Node().GetEngine().LoadScene("B");
    label += " (still here)";
  }  // namespace
};

TEST_F(Lifecycle, ALoadAskedForByACreationHookOutsideAFrameWaitsForTheEndOfTheNextFrame) {
  engine().SetBuildList({{.name = "A",
                          .file = "",
                          .build = [](SceneBuilder& b) { b.AddNode("a").AddComponent<Loader>(); }},
                         {.name = "B", .file = "", .build = [](SceneBuilder& b) {
                            AddRecorder(b.AddNode("b"), "b");
                          }}});
  ASSERT_TRUE(engine().LoadScene("A"));
  EXPECT_EQ(engine().SceneName(), "A");
  ASSERT_NE(engine().FindNode("a"), nullptr);
  EXPECT_EQ(calls, (Calls{"r.create"}));
  world.Step(0.01f);
  EXPECT_EQ(engine().SceneName(), "B");
  EXPECT_EQ(calls, (Calls{"r.create", "r (still here).first", "r (still here).frame",
                          "r (still here).after", "b.create"}));
}

TEST_F(Lifecycle, ScenesByIndexOrNameAndAnUnknownOneIsRefused) {
  engine().SetBuildList({{.name = "Boot", .file = "", .build = [](SceneBuilder&) {}},
                         {.name = "Game", .file = "", .build = [](SceneBuilder&) {}}});
  EXPECT_TRUE(engine().LoadScene(1));
  EXPECT_EQ(engine().SceneName(), "Game");
  EXPECT_EQ(engine().SceneIndex(), 1);
  EXPECT_TRUE(engine().LoadScene("Boot"));
  EXPECT_EQ(engine().SceneIndex(), 0);
  EXPECT_FALSE(engine().LoadScene(2));
  EXPECT_FALSE(engine().LoadScene(-1));
  EXPECT_FALSE(engine().LoadScene("Nope"));
  EXPECT_EQ(engine().SceneName(), "Boot");
  EXPECT_EQ(world.log.Count(LogLevel::Error, "Scene with build index 2 is not in the build list"),
            1);
  EXPECT_EQ(world.log.Count(LogLevel::Error, "Scene \"Nope\" is not in the build list"), 1);
}

// ---- Liveness ----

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

TEST(Liveness, ASecondEngineIsAProgrammerError) {
#ifdef NDEBUG
  GTEST_SKIP() << "asserts are compiled out";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TestWorld w;
  EXPECT_EQ(Engine::Current(), &w.engine());
  EXPECT_DEATH({ Engine second; }, "only one engine runs at a time");
#endif
}

}  // namespace
