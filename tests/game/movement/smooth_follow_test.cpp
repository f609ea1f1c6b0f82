// The follow camera: where it eases to (the target's offset in the target's axes, masked), how
// it eases (critically damped, from a velocity of (1, 1, 1)), how it turns (at the target, with
// the target's up, masked) and when (after all per-frame work), on the anchor rig of the game.

#include "game/movement/smooth_follow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/game_classes.h"
#include "platform/scene/frame_task.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/camera.h"
#include "platform/ui/follow_position.h"
#include "tests/support/near.h"
#include "tests/support/test_world.h"

namespace {

// A node "Target" and a node "Camera" whose SmoothFollow follows it with `fields` (JSON members
// after "Target"), loaded from a scene text as the game's scenes are.
class FollowRig {
 public:
  explicit FollowRig(const std::string& fields, EngineSettings settings = {})
      : world(std::move(settings)) {
    RegisterGameClasses();
    SceneBuilder builder(world.engine());
    std::string error;
    const std::string text = R"({ "nodes": [ { "id": "target", "name": "Target" },
        { "name": "Camera", "components": [ { "class": "SmoothFollow",
          "fields": { "Target": "target")" +
                             std::string(fields.empty() ? "" : ", ") + fields + "} } ] } ] }";
    EXPECT_TRUE(ReadSceneText(builder, text, "follow rig", error)) << error;
    builder.Commit();
    target = world.engine().FindNode("Target");
    camera = world.engine().FindNode("Camera");
  }

  TestWorld world;
  SceneNode* target = nullptr;
  SceneNode* camera = nullptr;
};

// Distance in degrees between two angles, modulo 360.
float AngleGap(float a, float b) {
  const float d = std::fmod(std::fabs(a - b), 360.0f);
  return std::fmin(d, 360.0f - d);
}

// Where the camera eases to: the target's world position plus its rotation applied to the
// offset, then each world coordinate a mask fixes forced to 0. Speed 0 gets there at once.
struct PositionMaskCase {
  const char* name;
  const char* mask;  // as a scene writes it
  Vec3 wanted;
};
void PrintTo(const PositionMaskCase& c, std::ostream* os) {
  *os << c.name;
}

class PositionMasks : public testing::TestWithParam<PositionMaskCase> {};

TEST_P(PositionMasks, TheCameraGoesToTheMaskedSpot) {
  FollowRig rig(R"("defaultDistance": [5, 6, 7], "speed": 0, "positionMask": )" +
                std::string(GetParam().mask));
  rig.target->SetPosition({2, 3, 4});  // wanted (7, 9, 11) before the mask
  rig.camera->SetPosition({-20, 15, 30});
  rig.world.Steps(2);
  EXPECT_THAT(rig.camera->Position(), Vec3Near(GetParam().wanted));
}

INSTANTIATE_TEST_SUITE_P(
    Masks, PositionMasks,
    testing::Values(PositionMaskCase{"None", R"("none")", {7, 9, 11}},
                    PositionMaskCase{"FixX", R"("fix_X")", {0, 9, 11}},
                    PositionMaskCase{"FixYAtHeightZero", R"("fix_Y")", {7, 0, 11}},
                    PositionMaskCase{"FixZ", R"("fix_Z")", {7, 9, 0}},
                    PositionMaskCase{"FixXY", R"("fix_XY")", {0, 0, 11}},
                    PositionMaskCase{"FixXZ", R"("fix_XZ")", {0, 9, 0}},
                    PositionMaskCase{"FixYZ", R"("fix_YZ")", {7, 0, 0}},
                    PositionMaskCase{"NumberOfNoMaskFixesAll", "7", {0, 0, 0}},
                    PositionMaskCase{"NegativeNumberFixesAll", "-1", {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SmoothFollow, AMaskChangedAtRunTimeTakesEffectAtTheNextFollow) {
  FollowRig rig(R"("defaultDistance": [5, 6, 7], "speed": 0)");
  rig.target->SetPosition({2, 3, 4});
  rig.world.Steps(2);
  EXPECT_THAT(rig.camera->Position(), Vec3Near({7, 9, 11}));
  auto& follow = *rig.camera->GetComponent<SmoothFollow>();
  follow.ChangeMaskPos(SmoothFollow::fix_Y);
  follow.ChangeMaskRot(SmoothFollow::fix_XY);
  rig.world.Steps(2);
  EXPECT_THAT(rig.camera->Position(), Vec3Near({7, 0, 11}));
  EXPECT_THAT(rig.camera->Rotation(), QuatNear(Quat::Euler(0, 0, 0)));
}

// The camera's world Euler angles after two follow steps around a target turned (0, 30, 25),
// with this rotation mask.
Vec3 FollowedEuler(const char* mask) {
  FollowRig rig(R"("defaultDistance": [0, 6, -8], "speed": 0, "rotationMask": )" +
                std::string(mask));
  rig.target->SetRotation(Quat::Euler(0, 30, 25));
  rig.world.Steps(2);
  return rig.camera->EulerAngles();
}

struct RotationMaskCase {
  const char* name;
  const char* mask;
  Vec3 kept;  // 1 where the angle of the unmasked look-at stays, 0 where it is forced to 0
};
void PrintTo(const RotationMaskCase& c, std::ostream* os) {
  *os << c.name;
}

class RotationMasks : public testing::TestWithParam<RotationMaskCase> {};

TEST_P(RotationMasks, ForceTheirEulerAnglesToZeroAndKeepTheOthers) {
  const Vec3 free = FollowedEuler(R"("none")");
  for (float angle : {free.x, free.y, free.z}) ASSERT_GT(AngleGap(angle, 0.0f), 5.0f);
  const Vec3 expected = Vec3::Scale(free, GetParam().kept);
  const Vec3 masked = FollowedEuler(GetParam().mask);
  EXPECT_LT(AngleGap(masked.x, expected.x), 0.01f) << masked.x;
  EXPECT_LT(AngleGap(masked.y, expected.y), 0.01f) << masked.y;
  EXPECT_LT(AngleGap(masked.z, expected.z), 0.01f) << masked.z;
}

INSTANTIATE_TEST_SUITE_P(Masks, RotationMasks,
                         testing::Values(RotationMaskCase{"FixX", R"("fix_X")", {0, 1, 1}},
                                         RotationMaskCase{"FixY", R"("fix_Y")", {1, 0, 1}},
                                         RotationMaskCase{"FixZRollZero", R"("fix_Z")", {1, 1, 0}},
                                         RotationMaskCase{"FixXY", R"("fix_XY")", {0, 0, 1}},
                                         RotationMaskCase{"FixXZ", R"("fix_XZ")", {0, 1, 0}},
                                         RotationMaskCase{"FixYZ", R"("fix_YZ")", {1, 0, 0}},
                                         RotationMaskCase{"NumberOfNoMask", "9", {0, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The offset is in the target's axes, and the camera looks at the target with the target's up:
// with mask none the look-at is left as it is.
struct TurnedTarget {
  const char* name;
  Vec3 euler;
  Vec3 cameraAt;  // target at the origin, offset (0, 0, -10)
  Vec3 forward;
  Vec3 up;
};
void PrintTo(const TurnedTarget& c, std::ostream* os) {
  *os << c.name;
}

class LookAt : public testing::TestWithParam<TurnedTarget> {};

TEST_P(LookAt, FromTheOffsetInTheTargetsAxesWithTheTargetsUp) {
  FollowRig rig(R"("defaultDistance": [0, 0, -10], "speed": 0)");
  rig.target->SetRotation(Quat::Euler(GetParam().euler));
  rig.world.Steps(2);
  EXPECT_THAT(rig.camera->Position(), Vec3Near(GetParam().cameraAt, 1e-3f));
  EXPECT_THAT(rig.camera->Forward(), Vec3Near(GetParam().forward, 1e-3f));
  EXPECT_THAT(rig.camera->Up(), Vec3Near(GetParam().up, 1e-3f));
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LookAt,
    testing::Values(TurnedTarget{"Unturned", {0, 0, 0}, {0, 0, -10}, {0, 0, 1}, {0, 1, 0}},
                    TurnedTarget{"YawedToPlusX", {0, 90, 0}, {-10, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                    TurnedTarget{"RolledOnItsSide", {0, 0, 90}, {0, 0, -10}, {0, 0, 1}, {-1, 0, 0}},
                    TurnedTarget{"PitchedDown", {90, 0, 0}, {0, 10, 0}, {0, -1, 0}, {0, 0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SmoothFollow, ACameraOnItsTargetKeepsItsRotation) {
  FollowRig rig(R"("defaultDistance": [0, 0, 0], "speed": 0)");
  rig.target->SetPosition({1, 2, 3});
  rig.camera->SetPosition({1, 2, 3});
  rig.camera->SetRotation(Quat::Euler(30, 40, 0));
  rig.world.Step();  // the starting velocity moves it by a few billionths: no direction to look
  EXPECT_THAT(rig.camera->Position(), Vec3Near({1, 2, 3}));
  EXPECT_THAT(rig.camera->Rotation(), QuatNear(Quat::Euler(30, 40, 0)));
}

// The smoothing: critically damped towards the wanted spot over `speed` physics steps, with the
// frame time as its step, from the velocity (1, 1, 1). The camera starts `offset` away from the
// wanted spot (2, 8, -2) of a still target; figures from the published smoothing's formula.
struct SmoothingCase {
  const char* name;
  float speed;
  float fixedStep;
  float frame;
  int frames;
  Vec3 offset;
  Vec3 after;  // the camera's offset from the wanted spot after `frames`
};
void PrintTo(const SmoothingCase& c, std::ostream* os) {
  *os << c.name;
}

class Smoothing : public testing::TestWithParam<SmoothingCase> {};

TEST_P(Smoothing, EasesTheCameraTowardsTheWantedSpot) {
  const SmoothingCase& c = GetParam();
  FollowRig rig(R"("defaultDistance": [0, 5, -6], "speed": )" + std::to_string(c.speed),
                {.assetsDir = {}, .fixedStep = c.fixedStep});
  const Vec3 wanted{2, 8, -2};
  rig.target->SetPosition({2, 3, 4});
  rig.camera->SetPosition(wanted + c.offset);
  rig.world.Steps(c.frames, c.frame);
  EXPECT_THAT(rig.camera->Position() - wanted, Vec3Near(c.after, 1e-4f));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Smoothing,
    testing::Values(
        // From rest a camera on the spot would stay; the starting velocity pushes it off.
        SmoothingCase{"OnTheSpotTheFirstStepMovesByTheStartingVelocity",
                      8,
                      0.02f,
                      1 / 60.0f,
                      1,
                      {0, 0, 0},
                      {0.013536f, 0.013536f, 0.013536f}},
        SmoothingCase{
            "OneFrame", 8, 0.02f, 1 / 60.0f, 1, {10, 0, 0}, {9.827079f, 0.013536f, 0.013536f}},
        SmoothingCase{
            "TenFrames", 8, 0.02f, 1 / 60.0f, 10, {10, 0, 0}, {3.870371f, 0.020808f, 0.020808f}},
        SmoothingCase{"OneSecond", 8, 0.02f, 1 / 60.0f, 60, {10, 0, 0}, {0.000515f, 0, 0}},
        SmoothingCase{"AShorterPhysicsStepShortensTheSmoothing",
                      8,
                      0.01f,
                      1 / 60.0f,
                      10,
                      {10, 0, 0},
                      {0.803073f, 0.002582f, 0.002582f}},
        SmoothingCase{"LongerFramesTakeLongerSteps",
                      8,
                      0.02f,
                      1 / 30.0f,
                      5,
                      {10, 0, 0},
                      {3.858643f, 0.020745f, 0.020745f}},
        SmoothingCase{"SpeedZeroGetsThereAlmostAtOnce",
                      0,
                      0.02f,
                      1 / 60.0f,
                      1,
                      {10, 0, 0},
                      {0.000382f, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SmoothFollow, AStepThatWouldPassTheSpotStopsOnItAtRest) {
  FollowRig rig(R"("defaultDistance": [0, 5, -6], "speed": 8)");
  const Vec3 wanted{2, 8, -2};
  rig.target->SetPosition({2, 3, 4});
  // A millimetre short along x: the starting velocity (1, 1, 1) would carry it past the spot.
  rig.camera->SetPosition(wanted - Vec3{0.001f, 0, 0});
  for (int frame = 1; frame <= 4; ++frame) {
    rig.world.Step();
    EXPECT_EQ(rig.camera->Position(), wanted) << "frame " << frame;
  }
}

// Moves a node by (1, 0, 0) in every frame after the per-frame hooks (a frame task).
struct LateMover : Script {
  void OnFirstFrame() override { StartTask(Move()); }
  FrameTask Move() {
    while (true) {
      co_await NextFrame{};
      Node().SetPosition(Node().Position() + Vec3{1, 0, 0});
    }
  }
};

TEST(SmoothFollow, FollowsAfterAllPerFrameWork) {
  FollowRig rig(R"("defaultDistance": [0, 5, -6], "speed": 0)");
  rig.target->AddComponent<LateMover>();
  rig.world.Steps(2);
  for (int frame = 3; frame <= 6; ++frame) {
    rig.world.Step();
    EXPECT_THAT(rig.camera->Position(), Vec3Near(rig.target->Position() + Vec3{0, 5, -6}, 1e-3f))
        << "frame " << frame;
  }
}

TEST(SmoothFollow, AnEmptyTargetWritesOneErrorPerFollowAndMovesNothing) {
  FollowRig rig(R"("defaultDistance": [0, 5, -6], "speed": 0)");
  rig.world.engine().Destroy(*rig.target);
  rig.world.Step();  // the target goes at the end of this frame
  const Vec3 left = rig.camera->Position();
  rig.world.log.Clear();
  rig.world.Steps(2);
  EXPECT_EQ(rig.world.log.Count(LogLevel::Error, "SmoothFollow.Target is empty"), 2);
  EXPECT_EQ(rig.world.log.CountLevel(LogLevel::Error), 2);
  EXPECT_EQ(rig.camera->Position(), left);
}

// The game's rig: the camera follows an anchor that copies the character's position after the
// physics phase, never its turns, so the camera keeps its view while the character turns.
struct TurningWalker : Script {
  void OnPhysicsStep() override {
    Node().SetPosition(Node().Position() + Vec3{-0.1f, 0, 0.05f});
    Node().SetRotation(Quat::Euler(0, 20, 0) * Node().Rotation());
  }
};

TEST(SmoothFollow, OnTheAnchorTheViewStaysWhileTheCharacterTurns) {
  TestWorld world;
  RegisterGameClasses();
  SceneBuilder builder(world.engine());
  std::string error;
  ASSERT_TRUE(ReadSceneText(builder, R"({ "nodes": [
      { "id": "player", "name": "Player", "position": [14, 0, 0] },
      { "id": "anchor", "name": "CameraAnchor",
        "components": [ { "class": "FollowPosition", "fields": { "target": "player" } } ] },
      { "name": "MainCamera", "tag": "MainCamera", "components": [
        { "class": "Camera", "fields": { "fieldOfView": 60 } },
        { "class": "SmoothFollow", "fields": { "Target": "anchor", "defaultDistance": [9, 11, 0],
          "speed": 0, "rotationMask": "none", "positionMask": "none" } } ] } ] })",
                            "anchor rig", error))
      << error;
  builder.Commit();
  SceneNode& player = *world.engine().FindNode("Player");
  player.AddComponent<TurningWalker>();
  Camera& camera = *Camera::Main();
  world.Steps(2);
  const Quat view = camera.Node().Rotation();
  for (int frame = 3; frame <= 12; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    world.Step();
    EXPECT_THAT(camera.Node().Position(), Vec3Near(player.Position() + Vec3{9, 11, 0}, 1e-3f));
    EXPECT_THAT(camera.Node().Rotation(), QuatNear(view));
    const Vec3 onScreen = camera.WorldToScreenPoint(player.Position());
    EXPECT_NEAR(onScreen.x, 640.0f, 0.5f);
    EXPECT_NEAR(onScreen.y, 360.0f, 0.5f);
  }
  EXPECT_GT(Quat::Angle(player.Rotation(), Quat::Identity()), 30.0f);
}

}  // namespace
