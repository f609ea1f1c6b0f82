#include "game/movement/smooth_follow.h"

#include <algorithm>

#include "platform/core/time.h"
#include "platform/scene/scene_node.h"

namespace {
constexpr float kMinSmoothTime = 0.0001f;

// Critically damped smoothing (a rational approximation of the exponential decay) with no speed
// limit: moves `current` towards `target` over about `smoothTime` seconds, reading and updating
// `velocity`.
// A step that would carry the position past the target stops exactly on it, at rest.
Vec3 DampedApproach(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float dt) {
  smoothTime = std::max(kMinSmoothTime, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vec3 change = current - target;
  const Vec3 temp = (velocity + change * omega) * dt;
  velocity = (velocity - temp * omega) * decay;
  Vec3 next = target + (change + temp) * decay;
  if (Vec3::Dot(target - current, next - target) > 0.0f) {
    next = target;
    velocity = Vec3::Zero();
  }
  return next;
}

// Turns `node` so that its forward axis points at `point`, its up axis leaning towards `up`. A
// point on the node itself gives no direction: the rotation stays.
void LookAt(SceneNode& node, Vec3 point, Vec3 up) {
  const Vec3 forward = point - node.Position();
  if (forward.Length() < 1e-6f) return;
  node.SetRotation(Quat::LookRotation(forward, up));
}
}  // namespace

// Open: a scene may hold a number that names no mask, which forces every axis to 0.
const EnumNames& EnumNamesOf(SmoothFollow::MaskRotation*) {
  static const EnumNames names{.values = {{"none", SmoothFollow::none},
                                          {"fix_X", SmoothFollow::fix_X},
                                          {"fix_Y", SmoothFollow::fix_Y},
                                          {"fix_Z", SmoothFollow::fix_Z},
                                          {"fix_XY", SmoothFollow::fix_XY},
                                          {"fix_XZ", SmoothFollow::fix_XZ},
                                          {"fix_YZ", SmoothFollow::fix_YZ}},
                               .open = true};
  return names;
}

Vec3 SmoothFollow::MaskApplication(MaskRotation mask) {
  switch (mask) {
    case none:
      return {1, 1, 1};
    case fix_X:
      return {0, 1, 1};
    case fix_Y:
      return {1, 0, 1};
    case fix_Z:
      return {1, 1, 0};
    case fix_XY:
      return {0, 0, 1};
    case fix_XZ:
      return {0, 1, 0};
    case fix_YZ:
      return {1, 0, 0};
  }
  return {0, 0, 0};
}

void SmoothFollow::ChangeMaskRot(MaskRotation mask) {
  maskRotation = MaskApplication(mask);
}

void SmoothFollow::ChangeMaskPos(MaskRotation mask) {
  maskPosition = MaskApplication(mask);
}

void SmoothFollow::OnCreate() {
  maskRotation = MaskApplication(rotationMask);
  maskPosition = MaskApplication(positionMask);
}

void SmoothFollow::OnFirstFrame() {
  myT = &Node();
}

void SmoothFollow::OnAfterFrame() {
  Follow();
}

void SmoothFollow::Follow() {
  const SceneNode* target = Use(Target, "SmoothFollow.Target");
  if (!target) return;
  SceneNode* self = Use(myT, "SmoothFollow.myT");
  if (!self) return;
  const Vec3 targetPosition = target->Position();
  const Vec3 wanted =
      Vec3::Scale(targetPosition + target->Rotation() * defaultDistance, maskPosition);
  self->SetPosition(DampedApproach(self->Position(), wanted, velocity, speed * Time::FixedStep(),
                                   Time::FrameTime()));
  LookAt(*self, targetPosition, target->Up());
  self->SetEulerAngles(Vec3::Scale(self->EulerAngles(), maskRotation));
}

void SmoothFollow::DescribeFields(FieldTableBuilder<SmoothFollow>& b) {
  b.Field("Target", &SmoothFollow::Target)
      .Field("defaultDistance", &SmoothFollow::defaultDistance)
      .Field("rotationMask", &SmoothFollow::rotationMask)
      .Field("positionMask", &SmoothFollow::positionMask)
      .Field("speed", &SmoothFollow::speed);
}
