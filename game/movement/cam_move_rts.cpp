#include "game/movement/cam_move_rts.h"

#include "platform/input/input_module.h"
#include "platform/physics/physics.h"
#include "platform/scene/scene_node.h"

namespace {
// lo when `value` is below lo, else hi when it is above hi: defined whatever the bounds' order.
float Clamp(float value, float lo, float hi) {
  if (value < lo) return lo;
  if (value > hi) return hi;
  return value;
}
}  // namespace

void CamMoveRTS::OnCreate() {
  groundLayer = Physics::LayerMask("Ground");
  cam = Node().GetComponent<Camera>();
  CanMove = true;
}

void CamMoveRTS::OnFrame() {
  if (!Input::Pointer().wentDown || !CanMove) return;
  GroundUnderPointer(InitialHit);  // a miss keeps the previous grab point
}

void CamMoveRTS::OnAfterFrame() {
  if (!Input::Pointer().held || !CanMove) return;
  if (!GroundUnderPointer(CurrentHit)) return;
  DirectionHit = CurrentHit - InitialHit;
  // Translated by the drag on the ground plane, then kept inside the rectangle; y stays.
  Vec3 p = Node().Position() + Vec3{-DirectionHit.x, 0.0f, -DirectionHit.z};
  p.x = Clamp(p.x, -0.5f * LimitCam.x, 0.5f * LimitCam.x);
  p.z = Clamp(p.z, -0.5f * LimitCam.y, 0.5f * LimitCam.y);
  Node().SetPosition(p);
}

bool CamMoveRTS::GroundUnderPointer(Vec3& point) const {
  const Camera* camera = Use(cam, "CamMoveRTS.cam");
  if (!camera) return false;
  RaycastHit hit;
  if (!Physics::Raycast(camera->ScreenPointToRay(Input::Pointer().position), hit, kMaxGrabDistance,
                        groundLayer))
    return false;
  point = hit.point;
  return true;
}

void CamMoveRTS::DescribeFields(FieldTableBuilder<CamMoveRTS>& b) {
  b.Field("LimitCam", &CamMoveRTS::LimitCam)
      .Field("CanMove", &CamMoveRTS::CanMove)
      .Field("origin", &CamMoveRTS::origin);
}
