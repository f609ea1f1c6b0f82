#pragma once
// Endless-runner movement: the node runs at a constant speed along a chosen axis and one finger
// steers it sideways, either by the finger's horizontal travel on the screen since it went down
// (delta modes) or by chasing the world point under the finger (follow modes). The sideways
// position can be clamped to a range. The forward and sideways vectors are fixed at the first
// frame, also when the node turns later.

#include "platform/core/vec3.h"
#include "platform/scene/field_table.h"
#include "platform/scene/script.h"
#include "platform/ui/camera.h"

class RunnerMovement : public Script {
 public:
  // Whether the axes are the world's or the node's own.
  enum class Space : int { Local = 0, Global = 1 };
  // The forward axis.
  enum class Direction : int { X = 0, Y = 1, Z = 2, Xreverse = 3, Yreverse = 4, Zreverse = 5 };
  // How the finger steers.
  enum class SwipeType : int {
    DeltaLinear = 0,           // factor: horizontal travel over the screen width
    DeltaConstant = 1,         // factor: the sign of the horizontal travel
    FollowFingerLinear = 2,    // factor: the sideways distance to the point under the finger
    FollowFingerConstant = 3,  // factor: the sign of that distance
  };

  // Input is read and the node moves only while true; set true at the first frame.
  bool CanMove = true;
  Space space = Space::Global;
  Direction direction = Direction::Z;
  float Speed = 0.0f;       // forward speed, units per second
  float SpeedSwipe = 0.0f;  // sideways speed per unit of steering factor, units per second
  // Range of the sideways coordinates while ClampSide is on.
  float ClampMinSide = 0.0f;
  float ClampMaxSide = 0.0f;
  // Dead zone of the delta modes, in screen pixels of horizontal travel.
  float minDistanceDetectSwipe = 0.0f;
  // Tunable for FollowFingerLinear; no steering rule reads it.
  float minSpeedFollowFinger = 0.0f;
  // Dead zone of the follow modes, in world units of sideways distance.
  float minDistanceToMove = 0.1f;

  // Fixes the camera, the screen width and both vectors; sets CanMove.
  void OnFirstFrame() override;
  // While CanMove: reads the pointer, steers, runs the node forward and clamps it.
  void OnFrame() override;

  // The forward vector for `direction` and `space` (any `space` but Global: the node's axes);
  // zero for a `direction` outside the enumeration.
  Vec3 GetVectorDirection() const;
  // The sideways vector for `direction` and `space`; zero outside the enumeration.
  Vec3 GetSwipeDirection() const;
  // The dot product of (first - substractor) with scaler, summed as z + (x + y).
  static float DistanceDependingDirection(Vec3 first, Vec3 substractor, Vec3 scaler);
  // Sets swipeMovement from the pointer. False when a follow mode has no camera (one error
  // written): the calling hook ends there.
  bool DetectSwipe();
  // Clamps the world position into [ClampMinSide, ClampMaxSide] on the axes that the sideways
  // vector has a share of; the other coordinates are left alone.
  void Clamping();

  static void DescribeFields(FieldTableBuilder<RunnerMovement>& b);

 private:
  float DeltaFactor();
  float FollowFactor(const Camera& camera);

  // Scene-tunable.
  bool ClampSide = false;
  SwipeType swipeType = SwipeType::DeltaLinear;

  // Fixed at the first frame.
  Vec3 directionVector;  // forward unit vector
  Vec3 directionSwipe;   // sideways unit vector
  float screenWidth = 0.0f;
  Ref<Camera> cam;

  // Per touch.
  bool alreadyPassMinDistance = false;  // the delta modes' dead zone no longer applies
  Vec3 fingerDownPos;                   // pixels, where the pointer went down
  Vec3 fingerPos;      // pixels; in the follow modes z holds the depth of the last conversion
  Vec3 swipeMovement;  // directionSwipe x steering factor
};

const EnumNames& EnumNamesOf(RunnerMovement::Space*);
const EnumNames& EnumNamesOf(RunnerMovement::Direction*);
const EnumNames& EnumNamesOf(RunnerMovement::SwipeType*);
