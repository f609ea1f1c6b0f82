#pragma once
// The drag camera: pans a top-down camera by dragging the ground with one finger. The ground
// point grabbed when the finger went down stays under the finger, and the camera's world x and z
// stay inside a rectangle of `LimitCam` centred on the world origin.

#include "platform/core/vec2.h"
#include "platform/core/vec3.h"
#include "platform/scene/field_table.h"
#include "platform/scene/script.h"
#include "platform/ui/camera.h"

class CamMoveRTS : public Script {
 public:
  // Longest screen ray that may grab the ground, in world units.
  static constexpr float kMaxGrabDistance = 25.0f;

  // Dragging allowed; true from creation on.
  bool CanMove = false;
  // Centre of the limit box the scene editor draws; the clamp does not use it.
  Vec3 origin;

  // Grabs the ground point under a finger that went down in this frame.
  void OnFrame() override;
  // While the finger is held: moves the camera so that the grabbed point comes back under it.
  void OnAfterFrame() override;
  void OnCreate() override;

  static void DescribeFields(FieldTableBuilder<CamMoveRTS>& b);

 private:
  // The ground point under the pointer: the ray from the camera through it, against the
  // "Ground" layer only, within kMaxGrabDistance. False when it misses.
  bool GroundUnderPointer(Vec3& point) const;

  // Width (x) and depth (y) of the rectangle the camera stays in.
  Vec2 LimitCam;
  unsigned groundLayer = 0;
  Vec3 InitialHit;
  Vec3 CurrentHit;
  Vec3 DirectionHit;
  Ref<Camera> cam;
};
