#pragma once
// The follow camera: keeps its node at `defaultDistance` from the target, in the target's own
// axes, eased there with critically damped smoothing, looking at the target with the target's up.
// Masks force chosen world coordinates of the wanted spot and chosen Euler angles of the camera
// to 0 (forced to 0, not held at an earlier value). It follows after all per-frame work of every
// frame, from its first frame on.

#include "platform/core/vec3.h"
#include "platform/scene/field_table.h"
#include "platform/scene/script.h"

class SmoothFollow : public Script {
 public:
  // Which axes a mask forces to 0 (both masks use it).
  enum MaskRotation : int {
    none = 0,
    fix_X = 1,
    fix_Y = 2,
    fix_Z = 3,
    fix_XY = 4,
    fix_XZ = 5,
    fix_YZ = 6,
  };

  // The followed node.
  Ref<SceneNode> Target;
  // Offset of the camera from the target, in the target's local axes.
  Vec3 defaultDistance;
  // Smoothing time in physics steps: `speed` x the step length (at least 0.0001 s).
  float speed = 0.0f;

  // The per-axis multiplier of a mask: 1 keeps the axis, 0 forces it to 0; (0, 0, 0) for a
  // number that names no mask.
  static Vec3 MaskApplication(MaskRotation mask);
  // Sets the multiplier of the camera's Euler angles; the stored `rotationMask` stays.
  void ChangeMaskRot(MaskRotation mask);
  // Sets the multiplier of the wanted position; the stored `positionMask` stays.
  void ChangeMaskPos(MaskRotation mask);
  // One follow step with the frame time.
  void Follow();

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnAfterFrame() override;

  static void DescribeFields(FieldTableBuilder<SmoothFollow>& b);

 private:
  Ref<SceneNode> myT;
  MaskRotation rotationMask = none;
  MaskRotation positionMask = none;
  Vec3 maskRotation = Vec3::One();
  Vec3 maskPosition = Vec3::One();
  // The smoothing's velocity; the first step starts from (1, 1, 1), not from rest.
  Vec3 velocity = Vec3::One();
};

const EnumNames& EnumNamesOf(SmoothFollow::MaskRotation*);
