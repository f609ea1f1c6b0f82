/*
 * Splits the walk over two hooks: the physics step reads the stick, moves the node and records
 * whether it ran, and the frame hook turns that flag into timed haptic pulses.
 */
#include "game/movement/player_movement.h"

#include <cmath>

#include "platform/core/quat.h"
#include "platform/core/time.h"
#include "platform/scene/class_info.h"  // instantiates the class descriptions of the reference fields
#include "platform/scene/scene_node.h"
#include "platform/services/haptic_feedback.h"

namespace {
// A deflection whose squared length is below this reads as a released stick.
constexpr float kMinSquaredDeflection = 1e-10f;
}  // namespace

void PlayerMovement::OnFirstFrame() {
  SceneNode* model = Node().Child(0);
  AnimatorPlayer_ = model ? model->GetComponent<AnimParams>() : nullptr;
  canMove = true;
}

void PlayerMovement::OnPhysicsStep() {
  VirtualJoystick* joystick = Use(variableJoystick, "PlayerMovement.variableJoystick");
  if (!joystick) return;
  const Vec2 direction = joystick->Direction();
  // Compared squared: the 1e-10 threshold equals a stick length of 1e-5.
  const float deflection = direction.x * direction.x + direction.y * direction.y;
  const bool run = deflection >= kMinSquaredDeflection && canMove;
  if (run) {
    SceneNode& node = Node();
    const Vec3 move{-direction.y, 0.0f, direction.x};
    // The stick vector is not normalised, so half deflection gives half speed: at speed 4 and a
    // 0.02 s step, (0, 0.5) moves x by -0.04.
    node.SetPosition(node.Position() + move * Time::DeltaTime() * speed);
    // Read back: a placed navigation agent slides the write along the mesh.
    const Vec3 now = node.Position();
    node.SetRotation(Quat::LookRotation(now - oldPosition_, Vec3::Up(), node.Rotation()));
    oldPosition_ = now;
  }
  // Set before the animator check, so pulses continue without an animator.
  isRunning_ = run;
  AnimParams* animator = Use(AnimatorPlayer_, "PlayerMovement.AnimatorPlayer");
  if (!animator) return;
  if (animator->GetBool("run") != run) animator->SetBool("run", run);
}

void PlayerMovement::OnFrame() {
  // Stopping keeps the elapsed time, so short runs add up to a pulse.
  if (!isRunning_) return;
  elapsed_ += Time::FrameTime();
  if (elapsed_ < kPulsePeriod) return;
  // Keeps the remainder: 0.27 leaves 0.02, and a long frame reaching 0.6 gives one pulse and
  // leaves 0.1.
  elapsed_ = std::fmod(elapsed_, kPulsePeriod);
  HapticFeedback::Medium();
}

void PlayerMovement::DescribeFields(FieldTableBuilder<PlayerMovement>& b) {
  b.Field("variableJoystick", &PlayerMovement::variableJoystick, kRequired)
      .Field("speed", &PlayerMovement::speed)
      .Field("canMove", &PlayerMovement::canMove);
}
