#include "game/movement/runner_movement.h"

#include <cmath>

#include "game/flow/camera_manager.h"
#include "platform/core/time.h"
#include "platform/input/input_module.h"
#include "platform/scene/scene_node.h"

namespace {
// A turned node's axes carry rounding of a few 1e-8 on the world axes they have no share of
// (a quarter turn about Y gives right = (6e-8, 0, -1)); a component at or below this is no
// sideways share, else the clamp would hold the runner's forward coordinate.
constexpr float kAxisRounding = 1e-5f;

// With min above max, values below min read min and all others max, where std::clamp would be
// undefined.
float ClampFloat(float value, float min, float max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

float Sign(float value) {
  return value < 0.0f ? -1.0f : 1.0f;
}
}  // namespace

// The three are open: a scene may hold a number that names no value, which the runner reads as
// its own axes (space), as standing still (direction) or as no steering (swipe type).
const EnumNames& EnumNamesOf(RunnerMovement::Space*) {
  static const EnumNames names{.values = {{"Local", 0}, {"Global", 1}}, .open = true};
  return names;
}

const EnumNames& EnumNamesOf(RunnerMovement::Direction*) {
  static const EnumNames names{
      .values = {{"X", 0}, {"Y", 1}, {"Z", 2}, {"Xreverse", 3}, {"Yreverse", 4}, {"Zreverse", 5}},
      .open = true};
  return names;
}

const EnumNames& EnumNamesOf(RunnerMovement::SwipeType*) {
  static const EnumNames names{.values = {{"DeltaLinear", 0},
                                          {"DeltaConstant", 1},
                                          {"FollowFingerLinear", 2},
                                          {"FollowFingerConstant", 3}},
                               .open = true};
  return names;
}

void RunnerMovement::OnFirstFrame() {
  // Without a camera manager (its access writes the error) the delta modes still run; the
  // follow modes report the empty camera when they need it.
  CameraManager* cameras = CameraManager::Instance();
  cam = cameras ? cameras->MainCamera() : nullptr;
  screenWidth = static_cast<float>(Input::ScreenWidth());
  directionVector = GetVectorDirection();
  directionSwipe = GetSwipeDirection();
  CanMove = true;
}

void RunnerMovement::OnFrame() {
  if (!CanMove) return;
  const PointerState& pointer = Input::Pointer();
  if (pointer.wentDown) {
    // Where the press began, also when the finger moved on within the same frame's events.
    fingerDownPos = {pointer.downPosition.x, pointer.downPosition.y, 0.0f};
    fingerPos = {pointer.position.x, pointer.position.y, 0.0f};
  }
  if (pointer.held) {
    fingerPos = {pointer.position.x, pointer.position.y, 0.0f};
    if (!DetectSwipe()) return;
  }
  if (pointer.wentUp) {
    swipeMovement = Vec3::Zero();
    alreadyPassMinDistance = false;
  }
  SceneNode& node = Node();
  const Vec3 velocity = directionVector * Speed + swipeMovement * SpeedSwipe;
  node.SetPosition(node.Position() + velocity * Time::FrameTime());
  if (ClampSide) Clamping();
}

Vec3 RunnerMovement::GetVectorDirection() const {
  const bool world = space == Space::Global;
  const SceneNode& n = Node();
  switch (direction) {
    case Direction::X:
      return world ? Vec3::Right() : n.Right();
    case Direction::Y:
      return world ? Vec3::Up() : n.Up();
    case Direction::Z:
      return world ? Vec3::Forward() : n.Forward();
    case Direction::Xreverse:
      return world ? -Vec3::Right() : -n.Right();
    case Direction::Yreverse:
      return world ? -Vec3::Up() : -n.Up();
    case Direction::Zreverse:
      return world ? -Vec3::Forward() : -n.Forward();
  }
  return Vec3::Zero();
}

Vec3 RunnerMovement::GetSwipeDirection() const {
  const bool world = space == Space::Global;
  const SceneNode& n = Node();
  switch (direction) {
    case Direction::X:
      return world ? Vec3::Forward() : n.Forward();
    case Direction::Y:
    case Direction::Z:
      return world ? Vec3::Right() : n.Right();
    case Direction::Xreverse:
      return world ? -Vec3::Forward() : -n.Forward();
    case Direction::Yreverse:
    case Direction::Zreverse:
      return world ? -Vec3::Right() : -n.Right();
  }
  return Vec3::Zero();
}

float RunnerMovement::DistanceDependingDirection(Vec3 first, Vec3 substractor, Vec3 scaler) {
  const Vec3 scaled = Vec3::Scale(first - substractor, scaler);
  return scaled.z + (scaled.x + scaled.y);
}

bool RunnerMovement::DetectSwipe() {
  float factor = 0.0f;
  switch (swipeType) {
    case SwipeType::DeltaLinear:
    case SwipeType::DeltaConstant:
      factor = DeltaFactor();
      break;
    case SwipeType::FollowFingerLinear:
    case SwipeType::FollowFingerConstant: {
      const Camera* camera = Use(cam, "RunnerMovement.cam");
      if (!camera) return false;
      factor = FollowFactor(*camera);
      break;
    }
  }
  swipeMovement = directionSwipe * factor;
  return true;
}

float RunnerMovement::DeltaFactor() {
  // The travel since the pointer went down, not since the last frame.
  const float travel = fingerPos.x - fingerDownPos.x;
  if (!alreadyPassMinDistance && std::fabs(travel) <= minDistanceDetectSwipe) return 0.0f;
  alreadyPassMinDistance = true;
  if (swipeType == SwipeType::DeltaLinear) return travel / screenWidth;
  return Sign(travel);
}

float RunnerMovement::FollowFactor(const Camera& camera) {
  const Vec3 position = Node().Position();
  fingerPos.z = DistanceDependingDirection(position, camera.Position(), directionVector);
  const Vec3 underFinger = camera.ScreenToWorldPoint(fingerPos);
  const float side = DistanceDependingDirection(underFinger, position, directionSwipe);
  if (std::fabs(side) <= minDistanceToMove) return 0.0f;
  if (swipeType == SwipeType::FollowFingerConstant) return Sign(side);
  return side;
}

void RunnerMovement::Clamping() {
  SceneNode& node = Node();
  Vec3 p = node.Position();
  if (std::fabs(directionSwipe.x) > kAxisRounding)
    p.x = ClampFloat(p.x, ClampMinSide, ClampMaxSide);
  if (std::fabs(directionSwipe.y) > kAxisRounding)
    p.y = ClampFloat(p.y, ClampMinSide, ClampMaxSide);
  if (std::fabs(directionSwipe.z) > kAxisRounding)
    p.z = ClampFloat(p.z, ClampMinSide, ClampMaxSide);
  node.SetPosition(p);
}

void RunnerMovement::DescribeFields(FieldTableBuilder<RunnerMovement>& b) {
  b.Field("CanMove", &RunnerMovement::CanMove)
      .Field("space", &RunnerMovement::space)
      .Field("direction", &RunnerMovement::direction)
      .Field("directionVector", &RunnerMovement::directionVector, kNotSerialised)
      .Field("Speed", &RunnerMovement::Speed)
      .Field("SpeedSwipe", &RunnerMovement::SpeedSwipe)
      .Field("ClampSide", &RunnerMovement::ClampSide)
      .Field("ClampMinSide", &RunnerMovement::ClampMinSide)
      .Field("ClampMaxSide", &RunnerMovement::ClampMaxSide)
      .Field("swipeType", &RunnerMovement::swipeType)
      .Field("minDistanceDetectSwipe", &RunnerMovement::minDistanceDetectSwipe)
      .Field("alreadyPassMinDistance", &RunnerMovement::alreadyPassMinDistance, kNotSerialised)
      .Field("fingerDownPos", &RunnerMovement::fingerDownPos, kNotSerialised)
      .Field("fingerPos", &RunnerMovement::fingerPos, kNotSerialised)
      .Field("directionSwipe", &RunnerMovement::directionSwipe, kNotSerialised)
      .Field("swipeMovement", &RunnerMovement::swipeMovement, kNotSerialised)
      .Field("minSpeedFollowFinger", &RunnerMovement::minSpeedFollowFinger)
      .Field("minDistanceToMove", &RunnerMovement::minDistanceToMove)
      .Field("screenWidth", &RunnerMovement::screenWidth, kNotSerialised)
      .Field("cam", &RunnerMovement::cam, kNotSerialised);
}
