// The swipe runner: forward run, the four steering modes with their dead zones, the clamp of the
// sideways coordinates, the vectors fixed at the first frame and CanMove. A finger on the input
// module's pointer drives it; the runner's position shows what it did.

#include "game/movement/runner_movement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/game_classes.h"
#include "platform/input/input_module.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "platform/scene/scene_node.h"
#include "tests/support/case_names.h"
#include "tests/support/near.h"
#include "tests/support/scene_text.h"
#include "tests/support/test_world.h"

namespace {

constexpr float kDt = TestWorld::kFrame;
constexpr float kMiddleY = 360.0f;  // the screen's middle row at 1280 x 720

// Where the fixture's nodes stand.
struct Stage {
  Vec3 runnerPosition{};
  Vec3 runnerEuler{};
  bool cameraManager = true;
  bool camera = true;  // the main camera, looking along +Z
  Vec3 cameraPosition{0, 0, -10};
};

class RunnerTest : public ::testing::Test {
 protected:
  RunnerTest() : w({}, {.physics = false, .navigation = std::nullopt}) { RegisterGameClasses(); }

  // Loads the fixture scene: the camera manager, the main camera and the runner whose
  // RunnerMovement gets `fields` (members of a JSON object, as a scene file writes them). The
  // runner's first frame runs at the next step.
  void Load(const std::string& fields, const Stage& stage = {}) {
    std::string nodes;
    if (stage.cameraManager)
      nodes += R"({ "name": "Managers", "components": [ { "class": "CameraManager" } ] },)";
    if (stage.camera)
      nodes += R"({ "name": "MainCamera", "tag": "MainCamera", "position": )" +
               Json(stage.cameraPosition) +
               R"(, "components": [ { "class": "Camera", "fields": { "fieldOfView": 60 } } ] },)";
    nodes += R"({ "name": "Runner", "position": )" + Json(stage.runnerPosition) +
             R"(, "rotation": )" + Json(stage.runnerEuler) +
             R"(, "components": [ { "class": "RunnerMovement", "fields": { )" + fields + " } } ] }";
    SceneBuilder builder(w.engine());
    std::string error;
    ASSERT_TRUE(ReadSceneText(builder, R"({ "nodes": [ )" + nodes + " ] }", "Runner.json", error))
        << error;
    builder.Commit();
    runner = w.engine().Roots().back()->GetComponent<RunnerMovement>();
    ASSERT_NE(runner, nullptr);
    camera = Camera::Main();
  }

  SceneNode& Node() { return runner->Node(); }
  Vec3 Position() { return runner->Node().Position(); }
  InputModule& Input() { return *InputModule::Current(); }

  // Each runs one frame with the event.
  void Down(float x, float y = kMiddleY) {
    Input().QueuePointerDown({x, y});
    w.Step();
  }
  void Move(float x, float y = kMiddleY) {
    Input().QueuePointerMove({x, y});
    w.Step();
  }
  void Up(float x, float y = kMiddleY) {
    Input().QueuePointerUp({x, y});
    w.Step();
  }
  // Two frames: a press, then a drag 100 pixels to the right, which steers at +1 in a delta
  // mode with a dead zone under 100 pixels.
  void SteerRight() {
    Down(600);
    Move(700);
  }

  TestWorld w;
  RunnerMovement* runner = nullptr;
  Camera* camera = nullptr;
};

// The forward and sideways vectors of the direction table, shown by the motion: half a second
// of running, then half a second of steering at factor +1 (DeltaConstant, a drag to the right).
// The runner is turned so that its right is world -Z, its up world +X and its forward world -Y.
struct DirectionCase {
  const char* name;
  const char* space;
  const char* direction;
  Vec3 forward;
  Vec3 sideways;
};
void PrintTo(const DirectionCase& c, std::ostream* os) {
  *os << c.name;
}

class DirectionTable : public RunnerTest, public ::testing::WithParamInterface<DirectionCase> {};

TEST_P(DirectionTable, RunsAlongTheForwardVectorAndSteersAlongTheSidewaysOne) {
  const DirectionCase& c = GetParam();
  Load(std::string(R"("Speed": 3, "SpeedSwipe": 2, "swipeType": "DeltaConstant",
                     "minDistanceDetectSwipe": 10, "space": )") +
           c.space + R"(, "direction": )" + c.direction,
       {.runnerEuler = {90, 90, 0}});
  w.Steps(30);
  EXPECT_THAT(Position(), Vec3Near(c.forward * 1.5f)) << "half a second at speed 3";
  SteerRight();
  const Vec3 steering = Position();
  w.Steps(30);
  EXPECT_THAT(Position() - steering, Vec3Near(c.forward * 1.5f + c.sideways * 1.0f))
      << "half a second at speed 3 and at swipe speed 2";
}

INSTANTIATE_TEST_SUITE_P(
    Runner, DirectionTable,
    ::testing::Values(
        DirectionCase{"DefaultsRunTowardsWorldZAndSteerAlongWorldX",
                      R"("Global")",
                      R"("Z")",
                      {0, 0, 1},
                      {1, 0, 0}},
        DirectionCase{"GlobalX", R"("Global")", R"("X")", {1, 0, 0}, {0, 0, 1}},
        DirectionCase{"GlobalY", R"("Global")", R"("Y")", {0, 1, 0}, {1, 0, 0}},
        DirectionCase{"GlobalXreverse", R"("Global")", R"("Xreverse")", {-1, 0, 0}, {0, 0, -1}},
        DirectionCase{"GlobalYreverse", R"("Global")", R"("Yreverse")", {0, -1, 0}, {-1, 0, 0}},
        DirectionCase{"GlobalZreverse", R"("Global")", R"("Zreverse")", {0, 0, -1}, {-1, 0, 0}},
        DirectionCase{"LocalX", R"("Local")", R"("X")", {0, 0, -1}, {0, -1, 0}},
        DirectionCase{"LocalY", R"("Local")", R"("Y")", {1, 0, 0}, {0, 0, -1}},
        DirectionCase{"LocalZ", R"("Local")", R"("Z")", {0, -1, 0}, {0, 0, -1}},
        DirectionCase{"LocalXreverse", R"("Local")", R"("Xreverse")", {0, 0, 1}, {0, 1, 0}},
        DirectionCase{"LocalYreverse", R"("Local")", R"("Yreverse")", {-1, 0, 0}, {0, 0, 1}},
        DirectionCase{"LocalZreverse", R"("Local")", R"("Zreverse")", {0, 1, 0}, {0, 0, 1}},
        DirectionCase{"ASpaceOutsideTheListIsLocal", "7", R"("Z")", {0, -1, 0}, {0, 0, -1}},
        DirectionCase{
            "ADirectionOutsideTheListStandsStill", R"("Global")", "7", {0, 0, 0}, {0, 0, 0}},
        DirectionCase{
            "ADirectionOutsideTheListStandsStillLocally", R"("Local")", "7", {0, 0, 0}, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Delta modes: a script of pointer events, one frame each, with the steering factor expected in
// that frame. The runner runs along +Z, so its x shows the steering alone.
struct Touch {
  enum Kind { Down, Move, Up, Hold, DownAndMove, Resize } kind;
  float x;       // pointer x; the new screen width for Resize
  float factor;  // expected steering factor of the frame
  float y = kMiddleY;
  float downX = 0.0f;  // DownAndMove: where the pointer went down before moving to x
};

struct DeltaCase {
  const char* name;
  const char* swipeType;
  std::vector<Touch> touches;
  int screenWidth = 1280;
};
void PrintTo(const DeltaCase& c, std::ostream* os) {
  *os << c.name;
}

class DeltaModes : public RunnerTest, public ::testing::WithParamInterface<DeltaCase> {};

TEST_P(DeltaModes, SteerByTheHorizontalTravelSinceThePointerWentDown) {
  const DeltaCase& c = GetParam();
  Input().QueueScreenSize(c.screenWidth, 720);
  Load(std::string(R"("Speed": 1, "SpeedSwipe": 6, "minDistanceDetectSwipe": 20, "swipeType": )") +
       c.swipeType);
  w.Step();
  for (std::size_t i = 0; i < c.touches.size(); ++i) {
    const Touch& t = c.touches[i];
    const float before = Position().x;
    switch (t.kind) {
      case Touch::Down:
        Down(t.x, t.y);
        break;
      case Touch::Move:
        Move(t.x, t.y);
        break;
      case Touch::Up:
        Up(t.x, t.y);
        break;
      case Touch::Hold:
        w.Step();
        break;
      case Touch::DownAndMove:
        Input().QueuePointerDown({t.downX, t.y});
        Move(t.x, t.y);
        break;
      case Touch::Resize:
        Input().QueueScreenSize(static_cast<int>(t.x), 720);
        w.Step();
        break;
    }
    EXPECT_NEAR(Position().x - before, t.factor * 6.0f * kDt, 1e-5f)
        << "touch " << i << " (x " << t.x << "): expected steering factor " << t.factor;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runner, DeltaModes,
    ::testing::Values(
        DeltaCase{"LinearHalfTheScreenToTheLeftIsMinusOneHalfFromTheTotalTravel",
                  R"("DeltaLinear")",
                  {{Touch::Down, 800, 0},
                   {Touch::Move, 160, -0.5f},
                   {Touch::Hold, 160, -0.5f},
                   {Touch::Hold, 160, -0.5f},
                   {Touch::Move, 480, -0.25f},
                   {Touch::Up, 480, 0},
                   {Touch::Hold, 480, 0}}},
        DeltaCase{"LinearDividesByTheScreenWidthOfTheFirstFrame",
                  R"("DeltaLinear")",
                  {{Touch::Down, 400, 0},
                   {Touch::Move, 80, -0.5f},
                   {Touch::Resize, 1280, -0.5f},
                   {Touch::Move, 720, 0.5f}},
                  640},
        DeltaCase{"LinearDeadZoneHoldsUntilPassedThenNoMoreUntilRelease",
                  R"("DeltaLinear")",
                  {{Touch::Down, 500, 0},
                   {Touch::Move, 520, 0},
                   {Touch::Move, 480, 0},
                   {Touch::Move, 521, 21.0f / 1280.0f},
                   {Touch::Move, 505, 5.0f / 1280.0f},
                   {Touch::Move, 500, 0},
                   {Touch::Move, 490, -10.0f / 1280.0f},
                   {Touch::Up, 490, 0},
                   {Touch::Down, 600, 0},
                   {Touch::Move, 610, 0},
                   {Touch::Move, 630, 30.0f / 1280.0f}}},
        DeltaCase{"ConstantSteersByTheSignAndAtPlusOneBackWhereItWentDown",
                  R"("DeltaConstant")",
                  {{Touch::Down, 500, 0},
                   {Touch::Move, 520, 0},
                   {Touch::Move, 479, -1},
                   {Touch::Move, 500, 1},
                   {Touch::Move, 300, -1},
                   {Touch::Move, 520, 1},
                   {Touch::Up, 520, 0},
                   {Touch::Hold, 520, 0},
                   {Touch::Down, 500, 0},
                   {Touch::Move, 515, 0}}},
        DeltaCase{
            "VerticalTravelDoesNotSteer",
            R"("DeltaConstant")",
            {{Touch::Down, 500, 0, 100}, {Touch::Move, 500, 0, 700}, {Touch::Move, 510, 0, 10}}},
        DeltaCase{"TravelCountsFromWhereThePointerWentDownInTheSameFrame",
                  R"("DeltaConstant")",
                  {{Touch::DownAndMove, 700, 1, kMiddleY, 600}}},
        DeltaCase{"ATypeOutsideTheListDoesNotSteer",
                  "9",
                  {{Touch::Down, 500, 0}, {Touch::Move, 1000, 0}, {Touch::Move, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Follow modes: the finger on the screen pixel of a world point `offset` units to the runner's
// side, for one frame. The depth of the conversion is the runner's distance ahead of the camera
// along the forward axis, so the point under the finger lies level with the runner wherever the
// camera stands.
struct FollowCase {
  const char* name;
  const char* swipeType;
  float offset;
  float factor;
  Vec3 runnerPosition{};
  Vec3 cameraPosition{0, 0, -10};
};
void PrintTo(const FollowCase& c, std::ostream* os) {
  *os << c.name;
}

class FollowModes : public RunnerTest, public ::testing::WithParamInterface<FollowCase> {};

TEST_P(FollowModes, SteerTowardsThePointUnderTheFinger) {
  const FollowCase& c = GetParam();
  Load(std::string(R"("Speed": 0, "SpeedSwipe": 3, "swipeType": )") + c.swipeType,
       {.runnerPosition = c.runnerPosition, .cameraPosition = c.cameraPosition});
  w.Step();
  ASSERT_NE(camera, nullptr);
  const Vec3 pixel = camera->WorldToScreenPoint(c.runnerPosition + Vec3{c.offset, 0, 0});
  Down(pixel.x, pixel.y);
  EXPECT_THAT(Position(), Vec3Near(c.runnerPosition + Vec3{c.factor * 3.0f * kDt, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(
    Runner, FollowModes,
    ::testing::Values(
        FollowCase{"ConstantRight", R"("FollowFingerConstant")", 2, 1},
        FollowCase{"ConstantLeft", R"("FollowFingerConstant")", -2, -1},
        FollowCase{"ConstantDeadZoneRight", R"("FollowFingerConstant")", 0.09f, 0},
        FollowCase{"ConstantDeadZoneLeft", R"("FollowFingerConstant")", -0.09f, 0},
        FollowCase{"ConstantJustBeyondTheDeadZone", R"("FollowFingerConstant")", 0.12f, 1},
        FollowCase{"LinearIsTheSidewaysDistance", R"("FollowFingerLinear")", 2, 2},
        FollowCase{"LinearLeft", R"("FollowFingerLinear")", -1.5f, -1.5f},
        FollowCase{"LinearDeadZone", R"("FollowFingerLinear")", 0.09f, 0},
        FollowCase{"LinearFarAhead", R"("FollowFingerLinear")", 2, 2, {0, 0, 20}},
        FollowCase{
            "LinearCameraAboveAndAside", R"("FollowFingerLinear")", -1, -1, {3, 0, 5}, {1, 4, -8}},
        FollowCase{"ConstantSidewaysRunner", R"("FollowFingerConstant")", -0.5f, -1, {-4, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

class FollowChase : public RunnerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FollowChase, TheRunnerCatchesThePointUnderAHeldFingerAndStopsInTheDeadZone) {
  Load(std::string(R"("Speed": 0, "SpeedSwipe": 3, "swipeType": )") + GetParam());
  w.Step();
  const Vec3 pixel = camera->WorldToScreenPoint({4, 0, 0});
  Down(pixel.x, pixel.y);
  w.RunFor(3.0f);
  const float caught = Position().x;
  EXPECT_NEAR(caught, 4.0f, 0.1f + 1e-4f);
  w.RunFor(1.0f);
  EXPECT_EQ(Position().x, caught) << "inside the dead zone it stands still";
  EXPECT_THAT(Position(), Vec3Near({caught, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Runner, FollowChase,
                         ::testing::Values(R"("FollowFingerLinear")", R"("FollowFingerConstant")"),
                         [](const auto& info) {
                           return std::string(info.index == 0 ? "Linear" : "Constant");
                         });

// The clamp: the runner starts at y 5, above the range, and runs past it on z; only x, the
// sideways axis of direction Z, is held in [-1, 2].
class ClampSide : public RunnerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ClampSide, HoldsOnlyTheSidewaysCoordinateInTheRange) {
  const bool clamp = GetParam();
  Load(std::string(R"("Speed": 3, "SpeedSwipe": 6, "swipeType": "DeltaConstant",
                      "minDistanceDetectSwipe": 10, "ClampMinSide": -1, "ClampMaxSide": 2,
                      "ClampSide": )") +
           (clamp ? "true" : "false"),
       {.runnerPosition = {0, 5, 0}});
  SteerRight();
  w.Steps(59);
  EXPECT_THAT(Position(), Vec3Near({clamp ? 2.0f : 6.0f, 5, 61 * 3 * kDt}));
  Move(500);
  w.Steps(59);
  EXPECT_THAT(Position(), Vec3Near({clamp ? -1.0f : 0.0f, 5, 121 * 3 * kDt}));
}

INSTANTIATE_TEST_SUITE_P(Runner, ClampSide, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "On" : "Off"); });

// A runner turned about Y, in its own axes: its sideways vector carries rounding on the world
// axis it runs along, which is no sideways share; the clamp holds the sideways coordinate and
// the forward run goes on past the range.
struct TurnedCase {
  float yaw;
  Vec3 forward;
  Vec3 sideways;
};
void PrintTo(const TurnedCase& c, std::ostream* os) {
  *os << "yaw " << c.yaw;
}

class TurnedClamp : public RunnerTest, public ::testing::WithParamInterface<TurnedCase> {};

TEST_P(TurnedClamp, HoldsTheSidewaysCoordinateAndNeverTheForwardOne) {
  const TurnedCase& c = GetParam();
  Load(R"("Speed": 3, "SpeedSwipe": 3, "swipeType": "DeltaConstant", "space": "Local",
          "minDistanceDetectSwipe": 10, "ClampSide": true, "ClampMinSide": -1, "ClampMaxSide": 1)",
       {.runnerEuler = {0, c.yaw, 0}});
  SteerRight();
  w.Steps(118);
  EXPECT_THAT(Position(), Vec3Near(c.forward * (120 * 3 * kDt) + c.sideways))
      << "two seconds at speed 3; the steering to the right held at 1";
}

INSTANTIATE_TEST_SUITE_P(Runner, TurnedClamp,
                         ::testing::Values(TurnedCase{90, {1, 0, 0}, {0, 0, -1}},
                                           TurnedCase{180, {0, 0, -1}, {-1, 0, 0}},
                                           TurnedCase{-90, {-1, 0, 0}, {0, 0, 1}}),
                         [](const auto& info) { return "Yaw" + NameWord(info.param.yaw); });

class FixedVectors : public RunnerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(FixedVectors, TurningTheRunnerOrChangingItsDirectionAfterTheFirstFrameChangesNothing) {
  Load(std::string(R"("Speed": 3, "SpeedSwipe": 2, "swipeType": "DeltaConstant",
                      "minDistanceDetectSwipe": 10, "direction": "Z", "space": )") +
       GetParam());
  w.Step();
  Node().SetEulerAngles({0, 90, 0});
  runner->direction = RunnerMovement::Direction::X;
  w.Steps(29);
  EXPECT_THAT(Position(), Vec3Near({0, 0, 1.5f})) << "still along the first frame's +Z";
  SteerRight();
  const Vec3 steering = Position();
  w.Steps(30);
  EXPECT_THAT(Position() - steering, Vec3Near({1, 0, 1.5f}))
      << "still steering along the first frame's +X";
}

INSTANTIATE_TEST_SUITE_P(Runner, FixedVectors, ::testing::Values(R"("Local")", R"("Global")"),
                         [](const auto& info) {
                           return std::string(info.index == 0 ? "Local" : "Global");
                         });

TEST_F(RunnerTest, WhileCanMoveIsFalseItStandsAndIgnoresTouchesEvenARelease) {
  Load(R"("CanMove": false, "Speed": 3, "SpeedSwipe": 6, "swipeType": "DeltaConstant",
          "minDistanceDetectSwipe": 10)");
  w.Step();
  EXPECT_THAT(Position(), Vec3Near({0, 0, 3 * kDt})) << "the first frame sets CanMove";
  SteerRight();
  EXPECT_THAT(Position(), Vec3Near({6 * kDt, 0, 3 * 3 * kDt})) << "steering right";

  runner->CanMove = false;
  const Vec3 stopped = Position();
  w.Step();
  Up(700);
  Down(600);
  Move(100);
  Up(100);
  EXPECT_EQ(Position(), stopped);

  runner->CanMove = true;
  w.Step();
  EXPECT_THAT(Position(), Vec3Near(stopped + Vec3{6 * kDt, 0, 3 * kDt}))
      << "the release went unseen: still steering right";
  Down(600);
  EXPECT_THAT(Position(), Vec3Near(stopped + Vec3{2 * 6 * kDt, 0, 2 * 3 * kDt}))
      << "the next press starts past the dead zone: no travel steers at +1";
  Up(600);
  w.Step();
  EXPECT_THAT(Position(), Vec3Near(stopped + Vec3{2 * 6 * kDt, 0, 4 * 3 * kDt}))
      << "a release seen stops the steering";
}

TEST_F(RunnerTest, AFollowModeWithoutACameraSaysSoAndEndsEachHeldFrameThere) {
  Load(R"("Speed": 3, "SpeedSwipe": 3, "swipeType": "FollowFingerConstant")", {.camera = false});
  w.Steps(10);
  EXPECT_THAT(Position(), Vec3Near({0, 0, 10 * 3 * kDt})) << "no touch: the camera is not used";
  Down(640);
  w.Step();
  EXPECT_THAT(Position(), Vec3Near({0, 0, 10 * 3 * kDt})) << "held frames end at the camera";
  EXPECT_EQ(w.log.CountContaining(LogLevel::Error, "RunnerMovement.cam"), 2);
  Up(640);
  EXPECT_THAT(Position(), Vec3Near({0, 0, 11 * 3 * kDt}));
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 2);
}

TEST_F(RunnerTest, ADeltaModeWithoutACameraManagerStillRunsAndSteers) {
  Load(R"("Speed": 3, "SpeedSwipe": 6, "swipeType": "DeltaConstant",
          "minDistanceDetectSwipe": 10)",
       {.cameraManager = false, .camera = false});
  w.Step();
  EXPECT_EQ(w.log.Count(LogLevel::Error, "CameraManager is NULL"), 1);
  SteerRight();
  EXPECT_THAT(Position(), Vec3Near({6 * kDt, 0, 3 * 3 * kDt}));
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 1);
}

}  // namespace
