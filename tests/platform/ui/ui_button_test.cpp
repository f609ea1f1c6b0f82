// UI buttons: bindings from scene files checked at load, presses through the platform's input
// (down and up on the same active, enabled button, the topmost of overlapping ones), claimed
// from the joystick, and the bound operation run at the start point before the per-frame hooks.

#include "platform/ui/ui_button.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/ui_classes.h"
#include "tests/platform/scene/hook_log.h"
#include "tests/platform/ui/ui_press.h"
#include "tests/support/test_world.h"

// Global names: they read as they are in the messages of the binding checks.
struct Shop : Script {
  void Buy() { HookCalls().push_back("Shop.Buy"); }
  void Open(SceneNode& door) { HookCalls().push_back("Shop.Open " + door.Name()); }
  static void DescribeFields(FieldTableBuilder<Shop>& b) {
    // The order of these calls is the order in which an error lists the operations, "it has Buy,
    // Open".
    b.Operation("Buy", &Shop::Buy).Operation("Open", &Shop::Open);
  }
};

// A script without operations.
struct Clerk : Script {};

namespace {

using Calls = std::vector<std::string>;
// The same list that the Recorder hooks write to, so operations and hooks show up in one sequence
// and their order can be compared.
Calls& calls = HookCalls();

// Pieces of JSON that go inside the "fields" braces of a button; the target and argument are node
// ids.
constexpr const char* kBuy = R"("target": "shop", "operation": "Shop.Buy")";
constexpr const char* kOpen = R"("target": "shop", "operation": "Shop.Open", "argument": "door")";

// The shop's node carries a Clerk before its Shop. The canvas (no rectangle of its own) holds a
// 400 x 300 panel at the screen's centre (1280 x 720) with the 150 x 100 buttons "Buy" on its
// left (centre (540, 360)) and "Open" on its right (centre (740, 360)); `extra` goes after them.
std::string Scene(const std::string& buyFields = kBuy, const std::string& extra = "") {
  return R"({"nodes": [
    {"id": "shop", "name": "Shop", "components": [{"class": "Clerk"}, {"class": "Shop"}]},
    {"id": "clerk", "name": "Clerk", "components": [{"class": "Clerk"}]},
    {"id": "door", "name": "Door"},
    {"name": "Canvas", "children": [
      {"name": "Panel", "components": [{"class": "UiRect", "fields": {"size": [400, 300]}}],
       "children": [
        {"name": "Buy", "components": [
          {"class": "UiRect", "fields": {"anchoredPosition": [-100, 0], "size": [150, 100]}},
          {"class": "UiButton", "fields": {)" +
         buyFields + R"(}}]},
        {"name": "Open", "components": [
          {"class": "UiRect", "fields": {"anchoredPosition": [100, 0], "size": [150, 100]}},
          {"class": "UiButton", "fields": {)" +
         kOpen + "}}]}" + extra + "]}]}]}";
}

// Members are public because the case tables below hold functions that take a Buttons& and change
// the scene through it.
class Buttons : public testing::Test {
 public:
  Buttons() {
    RegisterUiClasses();
    ClassRegistry::Register<Shop>();
    ClassRegistry::Register<Clerk>();
    // The list is global and outlives a test, so entries of an earlier one would otherwise show up
    // here.
    calls.clear();
  }
  // Loads `text` as the scene; false with the error when it is refused.
  bool Load(const std::string& text, std::string& error) {
    SceneBuilder builder(world.engine());
    // Returns before Commit(), so a refused scene adds no nodes to the engine.
    if (!ReadSceneText(builder, text, "buttons", error)) return false;
    builder.Commit();
    return true;
  }
  // For scenes that must load. A failed ASSERT leaves only this function, not the test that called
  // it.
  void Load(const std::string& text = Scene()) {
    std::string error;
    ASSERT_TRUE(Load(text, error)) << error;
  }
  // The node must exist, since the pointer is followed without a check; the same goes for the
  // button below.
  SceneNode& NodeNamed(const char* name) { return *world.engine().FindNode(name); }
  UiButton& Button(const char* name) { return *NodeNamed(name).GetComponent<UiButton>(); }
  InputModule& input() { return *InputModule::Current(); }

  TestWorld world{{}, {.navigation = std::nullopt}};
};

// ---- Bindings from scene files ----

TEST_F(Buttons, ALoadedBindingCallsTheScriptOfTheOperationsClassOnTheTargetNode) {
  Load();
  // The node has a Clerk first and a Shop second. The binding gives only the node, so the Shop is
  // picked by the class in "Shop.Buy", not by its place among the components.
  EXPECT_EQ(Button("Buy").target.Get(), NodeNamed("Shop").GetComponent<Shop>());
  EXPECT_EQ(Button("Open").argument.Get(), &NodeNamed("Door"));
}

struct BadBinding {
  const char* name;
  // Replaces the fields of the "Buy" button; the rest of the scene stays correct, so the error can
  // come from nowhere else.
  std::string buyFields;
  // The part of the message that follows the path of the button's component.
  std::string error;
};
void PrintTo(const BadBinding& c, std::ostream* os) {
  *os << c.name;
}

class BadBindings : public Buttons, public testing::WithParamInterface<BadBinding> {};

TEST_P(BadBindings, FailTheLoadNamingTheFileAndTheField) {
  std::string error;
  EXPECT_FALSE(Load(Scene(GetParam().buyFields), error));
  // The path counts from 0: node 3 is the Canvas, its child 0 the Panel, that one's child 0 the
  // Buy button's node, and component 1 the UiButton after its UiRect.
  EXPECT_EQ(error, "buttons: /nodes/3/children/0/children/0/components/1" + GetParam().error);
  // The refusal concerns the whole scene: no node of it is left behind.
  EXPECT_EQ(world.engine().FindNode("Buy"), nullptr);
}

// The cases go through the operation's name, the target and then the argument. A missing operation
// reads as an empty name, and an argument of null counts the same as none. "Shop.Buy" with an
// argument is refused just as "Shop.Open" without one is.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBindings,
    testing::Values(
        BadBinding{"UnknownOperation", R"("target": "shop", "operation": "Shop.Sell")",
                   "/fields/operation: Shop has no operation \"Sell\" (it has Buy, Open)"},
        BadBinding{"OperationOfAClassWithoutAny", R"("target": "shop", "operation": "Clerk.Buy")",
                   "/fields/operation: Clerk has no operation \"Buy\" (it has none)"},
        BadBinding{"UnknownClass", R"("target": "shop", "operation": "Shoppe.Buy")",
                   "/fields/operation: unknown script class \"Shoppe\""},
        BadBinding{"NoClassNamed", R"("target": "shop", "operation": "Buy")",
                   "/fields/operation: expected \"<class>.<operation>\", not \"Buy\""},
        BadBinding{"NoOperationAtAll", R"("target": "shop")",
                   "/fields/operation: expected \"<class>.<operation>\", not \"\""},
        BadBinding{"TargetOfTheWrongClass", R"("target": "clerk", "operation": "Shop.Buy")",
                   "/fields/target: node \"Clerk\" has no Shop for Shop.Buy"},
        BadBinding{"NoTarget", R"("operation": "Shop.Buy")",
                   "/fields/target: the target of Shop.Buy is empty"},
        BadBinding{"MissingArgument", R"("target": "shop", "operation": "Shop.Open")",
                   "/fields/argument: Shop.Open takes a node, and the argument is empty"},
        BadBinding{"NullArgument",
                   R"("target": "shop", "operation": "Shop.Open", "argument": null)",
                   "/fields/argument: Shop.Open takes a node, and the argument is empty"},
        BadBinding{"SurplusArgument",
                   R"("target": "shop", "operation": "Shop.Buy", "argument": "door")",
                   "/fields/argument: Shop.Buy takes no argument, and one is given"}),
    [](const auto& info) { return std::string(info.param.name); });

// The binding itself is valid here; only the UiRect is missing. The error therefore names the
// component as a whole, component 0 of node 1, and no field.
TEST_F(Buttons, AButtonWithoutARectangleFailsTheLoad) {
  const std::string text = R"({"nodes": [
    {"id": "shop", "components": [{"class": "Shop"}]},
    {"name": "Bare", "components": [{"class": "UiButton", "fields": {)" +
                           std::string(kBuy) + "}}]}]}";
  std::string error;
  EXPECT_FALSE(Load(text, error));
  EXPECT_EQ(error,
            "buttons: /nodes/1/components/0: a UiButton needs a UiRect on its node, its hit area");
}

// ---- Presses ----

TEST_F(Buttons, APressRunsItsOperationAtTheStartPointBeforeThePerFrameHooks) {
  Load();
  Recorder& r = NodeNamed("Shop").AddComponent<Recorder>("r");
  // Added disabled, so its first-frame hook is still to come when the press is queued.
  Recorder& late = NodeNamed("Shop").AddComponent<Recorder>("late", /*enabled=*/false);
  // Lets the new Recorder get its own first hooks out of the way before the list is cleared.
  world.Step(0.02f);
  // Enabled in the physics phase: its first frame comes at the start point the press runs at.
  r.once[Hook::Step] = [&late] { late.SetEnabled(true); };
  calls.clear();
  QueuePress(NodeNamed("Buy"));
  world.Step(0.02f);  // one physics step
  // "late" was enabled after the physics step had begun, so it has no step of its own in this
  // frame. Its first hook and then the button's operation come between the physics step and the
  // per-frame hooks.
  EXPECT_EQ(calls, (Calls{"r.step", "late.first", "Shop.Buy", "r.frame", "late.frame", "r.after",
                          "late.after"}));
  calls.clear();
  world.Step(0.02f);
  // The press ran once: the next frame has only hooks, and "late" now takes part in the physics
  // step as well.
  EXPECT_EQ(calls,
            (Calls{"r.step", "late.step", "r.frame", "late.frame", "r.after", "late.after"}));
}

TEST_F(Buttons, APressOnAButtonNeverFeedsTheJoystickAndOneBesideItDoes) {
  Load();
  input().QueuePointerDown(PressPoint(NodeNamed("Buy")));
  world.Step();
  input().QueuePointerMove({100, 100});
  world.Step();
  // The pointer has left the button for (100, 100) but still counts as over the UI: what it went
  // down on decides until it is released, so the move does not become a joystick drag.
  EXPECT_TRUE(input().Pointer().overUi);
  EXPECT_FALSE(input().JoystickDragActive());
  EXPECT_EQ(input().JoystickDrag(), Vec2());
  // The release and the next press are queued for the same frame, and the new press is judged
  // afresh by the place it goes down at.
  input().QueuePointerUp({100, 100});
  input().QueuePointerDown({100, 600});  // on no button
  world.Step();
  input().QueuePointerMove({150, 600});
  world.Step();
  EXPECT_FALSE(input().Pointer().overUi);
  EXPECT_TRUE(input().JoystickDragActive());
  // The drag is measured from where the pointer went down: 150 - 100 = 50 along x.
  EXPECT_EQ(input().JoystickDrag(), Vec2(50, 0));
  // The first press was released off its button and the second went down on none, so no operation
  // ran.
  EXPECT_EQ(calls, Calls{});
}

// A press: the pointer goes down at `down` in one frame, moves to `via` (when set) in the next,
// and comes up at `up` in the one after.
struct PressCase {
  const char* name;
  // Changes the scene after its first frame and before the press; null when the scene is used as
  // it is.
  std::function<void(Buttons&)> setup;
  const char* down;  // the name of the node pressed at its centre, or "" for (100, 100)
  // Null skips the move and its frame, while "" moves to the empty spot at (100, 100).
  const char* via;
  const char* up;
  // Whether a button takes the press as the pointer goes down. When none does, the joystick gets
  // it.
  bool claimed;
  Calls ran;
};
void PrintTo(const PressCase& c, std::ostream* os) {
  *os << c.name;
}

class Presses : public Buttons, public testing::WithParamInterface<PressCase> {
 protected:
  // (100, 100) lies outside both buttons: "Buy" covers x from 465 to 615 and y from 310 to 410,
  // and "Open" is further right.
  Vec2 Point(const char* name) { return *name ? PressPoint(NodeNamed(name)) : Vec2(100, 100); }
};

TEST_P(Presses, RunTheButtonPressedAndReleasedOn) {
  const PressCase& c = GetParam();
  Load();
  // Runs a frame before the setup, so the setup changes a scene that is already live.
  world.Step();
  if (c.setup) c.setup(*this);
  input().QueuePointerDown(Point(c.down));
  world.Step();
  // Checked before the release, because the claim depends on where the press began and not on how
  // it ends.
  EXPECT_EQ(input().Pointer().overUi, c.claimed);
  EXPECT_EQ(input().JoystickDragActive(), !c.claimed);
  if (c.via) {
    input().QueuePointerMove(Point(c.via));
    world.Step();
  }
  input().QueuePointerUp(Point(c.up));
  world.Step();
  // The operation needs both ends of the press on the same button; a claimed press may still run
  // nothing.
  EXPECT_EQ(calls, c.ran);
}

void Hide(Buttons& b, const char* name) {
  b.NodeNamed(name).SetActive(false);
}

// "DraggedOffAndBack" shows that the way between the two ends does not matter.
// "ReleasedOnTheOtherButton" runs neither operation. In the last four cases the button is hidden
// by its parent, inactive, disabled or without area, so it does not claim the press and the
// joystick takes it.
INSTANTIATE_TEST_SUITE_P(
    Cases, Presses,
    testing::Values(
        PressCase{"DownAndUpOnIt", nullptr, "Buy", nullptr, "Buy", true, {"Shop.Buy"}},
        PressCase{"WithItsArgument", nullptr, "Open", nullptr, "Open", true, {"Shop.Open Door"}},
        PressCase{"DraggedOffAndBack", nullptr, "Buy", "", "Buy", true, {"Shop.Buy"}},
        PressCase{"ReleasedOffIt", nullptr, "Buy", nullptr, "", true, {}},
        PressCase{"ReleasedOnTheOtherButton", nullptr, "Buy", nullptr, "Open", true, {}},
        PressCase{"WentDownBesideIt", nullptr, "", nullptr, "Buy", false, {}},
        PressCase{"UnderAHiddenPanel",
                  [](Buttons& b) { Hide(b, "Panel"); },
                  "Buy",
                  nullptr,
                  "Buy",
                  false,
                  {}},
        PressCase{"OnAnInactiveNode",
                  [](Buttons& b) { Hide(b, "Buy"); },
                  "Buy",
                  nullptr,
                  "Buy",
                  false,
                  {}},
        PressCase{"Disabled",
                  [](Buttons& b) { b.Button("Buy").SetEnabled(false); },
                  "Buy",
                  nullptr,
                  "Buy",
                  false,
                  {}},
        PressCase{"ScaledToZero",
                  [](Buttons& b) { b.NodeNamed("Buy").SetLocalScale(Vec3::Zero()); },
                  "Buy",
                  nullptr,
                  "Buy",
                  false,
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Buttons, OfOverlappingButtonsTheLastInHierarchyOrderTakesThePress) {
  // Cover is centred on "Buy" and, at 300 x 300, hides it completely. It is bound to "Open", so
  // the call that is logged tells which of the two took the press.
  const std::string cover = R"(, {"name": "Cover", "components": [
      {"class": "UiRect", "fields": {"anchoredPosition": [-100, 0], "size": [300, 300]}},
      {"class": "UiButton", "fields": {)" +
                            std::string(kOpen) + "}}]}";
  // The cover follows the other buttons in the Panel's list of children, which puts it on top.
  Load(Scene(kBuy, cover));
  QueuePress(NodeNamed("Buy"));
  world.Step();
  EXPECT_EQ(calls, Calls{"Shop.Open Door"});
  calls.clear();
  // A disabled button does not block the ones below it: the same press now reaches "Buy".
  Button("Cover").SetEnabled(false);
  QueuePress(NodeNamed("Buy"));
  world.Step();
  EXPECT_EQ(calls, Calls{"Shop.Buy"});
}

TEST_F(Buttons, AButtonHiddenBeforeTheReleaseTakesNoPress) {
  Load();
  input().QueuePointerDown(PressPoint(NodeNamed("Buy")));
  world.Step();
  // The press has been claimed by now, but hiding a parent before the release is enough to cancel
  // it, although the pointer comes up at the same point.
  NodeNamed("Panel").SetActive(false);
  input().QueuePointerUp(PressPoint(NodeNamed("Buy")));
  world.Step();
  EXPECT_EQ(calls, Calls{});
}

TEST_F(Buttons, AButtonHiddenInThePhysicsPhaseOfItsPressTakesNoPress) {
  Load();
  Recorder& r = NodeNamed("Shop").AddComponent<Recorder>("r");
  world.Step(0.02f);
  // The hook runs within the frame that handles the press, after the physics phase has begun and
  // before the start point where the operation would run.
  r.once[Hook::Step] = [this] { NodeNamed("Panel").SetActive(false); };
  calls.clear();
  QueuePress(NodeNamed("Buy"));
  world.Step(0.02f);
  // No "Shop.Buy": being hit is not enough, the button must still be active when its operation is
  // due.
  EXPECT_EQ(calls, (Calls{"r.step", "r.frame", "r.after"}));
}

TEST_F(Buttons, EveryPressOfAFramesInputCountsInOrder) {
  Load();
  // Three full presses, each down and up, go into one frame's input; they are neither merged nor
  // reordered, and the repeated one on "Buy" counts again.
  QueuePress(NodeNamed("Buy"));
  QueuePress(NodeNamed("Open"));
  QueuePress(NodeNamed("Buy"));
  world.Step();
  EXPECT_EQ(calls, (Calls{"Shop.Buy", "Shop.Open Door", "Shop.Buy"}));
}

TEST_F(Buttons, TheHitTestFollowsTheScreenSize) {
  Load();
  // The button's centre on the default 1280 x 720 screen, (540, 360), kept to be tapped after the
  // resize.
  const Vec2 before = PressPoint(NodeNamed("Buy"));
  input().QueueScreenSize(800, 600);
  world.Step();
  // The panel stays centred: the middle of 800 x 600 is (400, 300), and "Buy" sits 100 to the left
  // of it.
  EXPECT_EQ(PressPoint(NodeNamed("Buy")), Vec2(300, 300));
  // The old point is on no button now: "Buy" ends at x = 375, and "Open", which covers x from 425
  // to 575, ends at y = 350, just above 360.
  QueueTap(before);
  world.Step();
  EXPECT_EQ(calls, Calls{});
  QueuePress(NodeNamed("Buy"));
  world.Step();
  EXPECT_EQ(calls, Calls{"Shop.Buy"});
}

struct BrokenAtPress {
  const char* name;
  const char* button;
  // Spoils a binding that passed the checks at load, so the press has to check it again.
  std::function<void(Buttons&)> breakIt;
  const char* error;
};
void PrintTo(const BrokenAtPress& c, std::ostream* os) {
  *os << c.name;
}

class BrokenAtPresses : public Buttons, public testing::WithParamInterface<BrokenAtPress> {};

TEST_P(BrokenAtPresses, WriteOneErrorAndCallNothing) {
  Load();
  GetParam().breakIt(*this);
  // Lets a Destroy() take effect, as nodes are removed at the end of a frame; the log is cleared
  // after that so only the press is counted.
  world.Step();
  world.log.Clear();
  QueuePress(NodeNamed(GetParam().button));
  world.Step();
  EXPECT_EQ(calls, Calls{});
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 1);
  // With the total above, this shows that the one error is the expected one.
  EXPECT_EQ(world.log.Count(LogLevel::Error, GetParam().error), 1);
}

// The reasons are worded as at load, but the message starts with the button's node instead of a
// path in the file. In the last case code assigns a Clerk, a script that exists but is not of the
// class the operation belongs to.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenAtPresses,
    testing::Values(
        BrokenAtPress{"TargetGone", "Buy",
                      [](Buttons& b) { b.world.engine().Destroy(b.NodeNamed("Shop")); },
                      "UiButton on \"Buy\": target: the target of Shop.Buy is empty"},
        BrokenAtPress{"ArgumentGone", "Open",
                      [](Buttons& b) { b.world.engine().Destroy(b.NodeNamed("Door")); },
                      "UiButton on \"Open\": argument: Shop.Open takes a node, and the argument is "
                      "empty"},
        BrokenAtPress{
            "RetargetedInCode", "Buy",
            [](Buttons& b) { b.Button("Buy").target = b.NodeNamed("Clerk").GetComponent<Clerk>(); },
            "UiButton on \"Buy\": target: node \"Clerk\" has no Shop for Shop.Buy"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
