// The joystick walk of the character, driven by a finger on the screen as a player drives it: the
// moves and turns, the "run" animation, the haptic pulses, and the position writes through the
// navigation agent of a level and the push-out of the character's body at home.

#include "game/movement/player_movement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "platform/services/haptic_feedback.h"
#include "platform/ui/camera.h"
#include "tests/game/support/game_world.h"
#include "tests/platform/input/joystick_drag.h"
#include "tests/support/near.h"
#include "tests/support/scene_text.h"

namespace {

// The HUD's joystick (full deflection at its default 100 pixels).
const std::string kHud = R"(
  {"id": "hud", "name": "HUD", "layer": "UI", "children": [
    {"id": "joystick", "name": "Joystick", "layer": "UI",
     "components": [{"class": "VirtualJoystick"}]}]})";

// The character as the game scene holds it, facing -X: the movement, a solid capsule on a
// kinematic body pushed out of solids, a navigation agent (enabled on a level, off at home) and
// the model as child 0 with the animation parameters.
std::string Player(Vec3 at, float speed = 6.0f, bool agentEnabled = false) {
  return R"(
  {"id": "player", "name": "Player", "tag": "Player", "position": )" +
         Json(at) + R"(, "rotation": [0, 270, 0], "components": [
    {"class": "PlayerMovement", "fields": {"variableJoystick": "joystick", "speed": )" +
         FloatText(speed) + R"(}},
    {"class": "CapsuleCollider", "fields": {"radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}},
    {"class": "Rigidbody", "fields": {"isKinematic": true, "pushOutOfSolids": true}},
    {"class": "NavAgent", "enabled": )" +
         (agentEnabled ? "true" : "false") + R"(, "fields": {"radius": 0.3}}],
   "children": [{"name": "Model", "components": [{"class": "AnimParams"}]}]})";
}

// Home: solid ground 40 x 40 with its top at y 0, no navigation mesh.
const std::string kHomeGround = R"(
  {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
   "components": [{"class": "BoxCollider", "fields": {"size": [40, 1, 40]}}]})";
// A solid wall across the way to -X: x 8.5..9.5, z -10..10.
const std::string kWall = R"(
  {"name": "Wall", "position": [9, 1.5, 0],
   "components": [{"class": "BoxCollider", "fields": {"size": [1, 3, 20]}}]})";
// A level's start island: walkable x 0..16, z -12..12.
const std::string kStartIsland = R"(
  {"name": "StartIsland", "position": [8, -0.5, 0], "components": [
    {"class": "BoxCollider", "fields": {"size": [16, 1, 24]}}, {"class": "NavWalkable"}]})";

class Walk : public ::testing::Test {
 protected:
  Walk() { HapticFeedback::Reset(); }
  ~Walk() override { HapticFeedback::Reset(); }

  // Loads a scene of these nodes (JSON objects, comma separated).
  void Build(const std::string& nodes) {
    SceneBuilder builder(world.engine());
    std::string error;
    ASSERT_TRUE(ReadSceneText(builder, R"({"nodes": [)" + nodes + "]}", "Walk.json", error))
        << error;
    builder.Commit();
    player = world.engine().FindNode("Player");
    ASSERT_NE(player, nullptr);
    movement = player->GetComponent<PlayerMovement>();
    model = player->Child(0)->GetComponent<AnimParams>();
  }

  // Frames of one physics step each.
  void Steps(int n) { world.Steps(n, 0.02f); }
  // Medium pulses given since the last call.
  static int TakePulses() {
    int n = 0;
    for (HapticPulse p : HapticFeedback::TakeRecorded()) n += p == HapticPulse::Medium ? 1 : 0;
    return n;
  }

  GameWorld world;
  SceneNode* player = nullptr;
  PlayerMovement* movement = nullptr;
  AnimParams* model = nullptr;
  JoystickDrag finger;
};

TEST_F(Walk, FullDeflectionUpForOneSecondWalksSpeedUnitsTowardsMinusXAndFacesIt) {
  Build(kHud + "," + Player({14, 0, 0}) + "," + kHomeGround);
  finger.Hold({0, 1});
  Steps(50);
  EXPECT_THAT(player->Position(), Vec3Near({8, 0, 0}, 1e-3f));
  EXPECT_THAT(player->Forward(), Vec3Near({-1, 0, 0}));
  EXPECT_TRUE(model->GetBool("run"));
  EXPECT_EQ(model->BoolWriteCount("run"), 1);  // written when it changed, not at every step
}

TEST_F(Walk, ReleasedStickNeitherMovesNorTurnsAndStopsRunInTheNextStep) {
  Build(kHud + "," + Player({14, 0, 0}) + "," + kHomeGround);
  finger.Hold({0.6f, 0.8f});
  Steps(30);
  EXPECT_EQ(TakePulses(), 2);
  const Vec3 position = player->Position();
  const Quat rotation = player->Rotation();
  finger.Release();
  Steps(1);
  EXPECT_FALSE(model->GetBool("run"));
  Steps(25);
  EXPECT_EQ(player->Position(), position);
  EXPECT_EQ(player->Rotation(), rotation);
  EXPECT_EQ(model->BoolWriteCount("run"), 2);  // true once, false once
  EXPECT_EQ(TakePulses(), 0);
}

TEST_F(Walk, ClearedCanMoveKeepsTheCharacterIdleAndSilent) {
  Build(kHud + "," + Player({14, 0, 0}) + "," + kHomeGround);
  finger.Hold({0, 1});
  Steps(15);
  EXPECT_TRUE(movement->canMove);  // from the first frame on
  EXPECT_EQ(TakePulses(), 1);
  movement->canMove = false;  // as a victory or the character's death clears it
  const Vec3 position = player->Position();
  Steps(50);
  EXPECT_EQ(player->Position(), position);
  EXPECT_FALSE(model->GetBool("run"));
  EXPECT_EQ(TakePulses(), 0);
}

// A stretch of frames of `dt` seconds, with the stick held up or released, and the medium pulses
// it gives.
struct Stretch {
  bool held;
  float dt;
  int frames;
  int pulses;
};
struct PulseCase {
  const char* name;
  std::vector<Stretch> stretches;
};

void PrintTo(const PulseCase& c, std::ostream* os) {
  *os << c.name;
}

class Pulses : public Walk, public testing::WithParamInterface<PulseCase> {};

TEST_P(Pulses, ComeEveryQuarterSecondOfRunningAndAtMostOncePerFrame) {
  Build(kHud + "," + Player({14, 0, 0}) + "," + kHomeGround);
  int index = 0;
  for (const Stretch& s : GetParam().stretches) {
    if (s.held)
      finger.Hold({0, 1});
    else
      finger.Release();
    world.Steps(s.frames, s.dt);
    EXPECT_EQ(TakePulses(), s.pulses) << "stretch " << index;
    ++index;
  }
}

constexpr float k60Hz = 1.0f / 60.0f;

INSTANTIATE_TEST_SUITE_P(
    Movement, Pulses,
    testing::Values(
        // The first quarter second starts the count at 0; then one second at 60 frames a second.
        PulseCase{"FourInOneSecondAt60Frames", {{true, 0.25f, 1, 1}, {true, k60Hz, 60, 4}}},
        // A 0.6 s frame gives one pulse and leaves 0.1 s: the next comes 0.15 s later.
        PulseCase{"OneForA0Point6SecondFrame",
                  {{true, 0.6f, 1, 1}, {true, 0.14f, 1, 0}, {true, 0.02f, 1, 1}}},
        // Running 0.2 s, standing, then 0.06 s more: the leftover counts.
        PulseCase{"StoppingKeepsTheLeftover",
                  {{true, 0.2f, 1, 0}, {false, 0.02f, 50, 0}, {true, 0.06f, 1, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Walk, FirstStepAfterBeingPlacedElsewhereFacesFromWhereItLastWalked) {
  Build(kHud + "," + Player({14, 0, 0}) + "," + kHomeGround);
  finger.Hold({0, 1});
  Steps(10);
  const Vec3 walkedTo = player->Position();
  finger.Release();
  Steps(1);
  player->SetPosition({10, 0, 8});  // as the arrival on a level places it
  finger.Hold({1, 0});
  Steps(1);
  EXPECT_THAT(player->Position(), Vec3Near({10, 0, 8.12f}));
  EXPECT_THAT(player->Forward(), Vec3Near((player->Position() - walkedTo).Normalized()));
  Steps(1);
  EXPECT_THAT(player->Forward(), Vec3Near({0, 0, 1}));
}

TEST_F(Walk, AStepWithoutMotionKeepsTheFacing) {
  // At the origin, where the last walked position starts, with speed 0: every facing vector is
  // zero.
  Build(kHud + "," + Player({0, 0, 0}, 0.0f) + "," + kHomeGround);
  finger.Hold({0, 1});
  Steps(10);
  EXPECT_EQ(player->Position(), (Vec3{0, 0, 0}));
  EXPECT_THAT(player->Rotation(), QuatNear(Quat::Euler(0, 270, 0)));
  EXPECT_TRUE(model->GetBool("run"));  // the stick is deflected: it runs on the spot
}

TEST_F(Walk, AtHomeTheBodyIsPushedOutOfAWallAndSlidesAlongIt) {
  Build(kHud + "," + Player({14, 0, 0}) + "," + kHomeGround + "," + kWall);
  constexpr float kStopX = 9.5f + 0.4f;  // the wall's face plus the capsule's radius
  // Straight into the wall: it stops there and keeps facing it.
  finger.Hold({0, 1});
  for (int i = 0; i < 75; ++i) {
    Steps(1);
    ASSERT_GE(player->Position().x, kStopX - 1e-3f) << "after step " << i;
  }
  EXPECT_NEAR(player->Position().x, kStopX, 0.01f);
  EXPECT_EQ(player->Position().y, 0.0f);
  EXPECT_THAT(player->Forward(), Vec3Near({-1, 0, 0}));
  // Up and right: it slides along the wall towards +Z, facing the way it slides.
  finger.Hold({std::sqrt(0.5f), std::sqrt(0.5f)});
  for (int i = 0; i < 50; ++i) {
    Steps(1);
    ASSERT_GE(player->Position().x, kStopX - 1e-3f) << "after step " << i;
  }
  EXPECT_NEAR(player->Position().z, 6.0f * std::sqrt(0.5f), 0.05f);
  EXPECT_THAT(player->Forward(), Vec3Near({0, 0, 1}, 1e-3f));
}

TEST_F(Walk, OnALevelThePlacedAgentKeepsTheWalkOnTheMesh) {
  Build(kHud + "," + Player({10, 0, 8}, 6.0f, true) + "," + kStartIsland);
  Steps(1);  // the agent is placed in the navigation step
  // Up and right towards the island's edge at z 12: the mesh (0.5 inside it) holds it, and it
  // slides along the edge towards -X, facing the way it went.
  finger.Hold({std::sqrt(0.5f), std::sqrt(0.5f)});
  for (int i = 0; i < 50; ++i) {
    Steps(1);
    ASSERT_LE(player->Position().z, 11.5f + 1e-3f) << "after step " << i;
    ASSERT_NEAR(player->Position().y, 0.0f, 1e-4f) << "after step " << i;
  }
  EXPECT_NEAR(player->Position().x, 10.0f - 6.0f * std::sqrt(0.5f), 0.05f);
  EXPECT_THAT(player->Forward(), Vec3Near({-1, 0, 0}, 1e-3f));
  // Straight into the edge: it stays there and keeps its facing.
  const Vec3 atEdge = player->Position();
  finger.Hold({1, 0});
  Steps(25);
  EXPECT_THAT(player->Position(), Vec3Near(atEdge, 1e-3f));
  EXPECT_THAT(player->Forward(), Vec3Near({-1, 0, 0}, 1e-3f));
}

// The main camera as the follow camera poses it on the camera anchor (at the character, without
// its rotation): 9 units towards +X and 11 up, looking at the character.
void PoseAsTheFollowCamera(Camera& camera, Vec3 anchor) {
  SceneNode& n = camera.Node();
  n.SetPosition(anchor + Vec3{9, 11, 0});
  n.SetRotation(Quat::LookRotation(anchor - n.Position(), Vec3::Up()));
}

TEST_F(Walk, StickUpWalksTowardsTheTopOfTheScreenAndRightTowardsItsRight) {
  Build(kHud + "," + Player({14, 0, 0}) + "," + kHomeGround + R"(,
    {"name": "MainCamera", "tag": "MainCamera",
     "components": [{"class": "Camera", "fields": {"fieldOfView": 60}}]})");
  Camera* camera = Camera::Main();
  ASSERT_NE(camera, nullptr);
  struct Case {
    const char* name;
    Vec2 stick;
    Vec2 screenDirection;  // x right, y down
  };
  const Case cases[] = {{"up", {0, 1}, {0, -1}}, {"right", {1, 0}, {1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The camera lags behind a short walk: it stays where it was posed.
    PoseAsTheFollowCamera(*camera, player->Position());
    const Vec3 before = camera->WorldToScreenPoint(player->Position());
    finger.Hold(c.stick);
    Steps(10);
    const Vec3 after = camera->WorldToScreenPoint(player->Position());
    const Vec2 moved{after.x - before.x, after.y - before.y};
    EXPECT_GT(moved.Length(), 20.0f);
    EXPECT_THAT(Vec3(moved.x, moved.y, 0) / moved.Length(),
                Vec3Near({c.screenDirection.x, c.screenDirection.y, 0}, 1e-3f));
  }
}

// A reference whose node went away mid-game: one error per use, at each physics step, and the
// step goes no further (without the joystick it stands; without the model it still walks).
struct GoneCase {
  const char* name;
  const char* node;
  const char* error;
  Vec3 after;  // five steps of full deflection up from (14, 0, 0)
};

void PrintTo(const GoneCase& c, std::ostream* os) {
  *os << c.name;
}

class GoneReferences : public Walk, public testing::WithParamInterface<GoneCase> {};

TEST_P(GoneReferences, WriteOneErrorPerStep) {
  Build(kHud + "," + Player({14, 0, 0}) + "," + kHomeGround);
  Steps(1);  // the first frame finds the model
  world.engine().Destroy(*world.engine().FindNode(GetParam().node));
  Steps(1);
  world.log.Clear();
  finger.Hold({0, 1});
  Steps(5);
  EXPECT_EQ(world.log.Count(LogLevel::Error, GetParam().error), 5);
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 5);
  EXPECT_THAT(player->Position(), Vec3Near(GetParam().after));
}

INSTANTIATE_TEST_SUITE_P(
    Movement, GoneReferences,
    testing::Values(
        GoneCase{"Joystick", "Joystick", "PlayerMovement.variableJoystick is empty", {14, 0, 0}},
        GoneCase{
            "Model", "Model", "PlayerMovement.AnimatorPlayer is empty", {14 - 5 * 0.12f, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerMovementScene, WithoutAJoystickFailsToLoad) {
  GameWorld world;
  SceneBuilder builder(world.engine());
  std::string error;
  EXPECT_FALSE(ReadSceneText(builder, R"({"nodes": [{"name": "Player", "components": [
      {"class": "PlayerMovement", "fields": {"speed": 6}}]}]})",
                             "Walk.json", error));
  EXPECT_NE(error.find("variableJoystick"), std::string::npos) << error;
}

}  // namespace
