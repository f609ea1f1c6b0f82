#pragma once
// The joystick walk of the character: in every physics step the node moves on the ground plane by
// the stick's deflection (stick up: world -X, stick right: world +Z), turns to face the way it
// moved and drives the "run" animation of its first child; while it runs, a medium haptic pulse
// comes every quarter second. Other scripts stop it for good by clearing `canMove`.
//
// The position is written as any script writes it: a placed navigation agent on the node slides
// it along the mesh, and the push-out of the character's kinematic body acts after the step
// hooks; the facing and `oldPosition` use the position read back after the write.

#include "platform/core/vec3.h"
#include "platform/input/virtual_joystick.h"
#include "platform/scene/script.h"
#include "platform/ui/anim_params.h"

class PlayerMovement : public Script {
 public:
  // The on-screen joystick, read in every physics step.
  Ref<VirtualJoystick> variableJoystick;
  // World units per second at full deflection.
  float speed = 0.0f;
  // Movement allowed; true from the first frame on, cleared by other scripts.
  bool canMove = false;

  // Finds the animation parameters on the first child and allows movement.
  void OnFirstFrame() override;
  // Moves and turns the node by the stick, and writes "run" when it changes.
  void OnPhysicsStep() override;
  // Counts running time towards the next haptic pulse.
  void OnFrame() override;

  static void DescribeFields(FieldTableBuilder<PlayerMovement>& b);

 private:
  // Seconds of running between two pulses.
  static constexpr float kPulsePeriod = 0.25f;

  // World position after the last step that moved the node; the next step faces away from it.
  Vec3 oldPosition_;
  Ref<AnimParams> AnimatorPlayer_;
  float elapsed_ = 0.0f;
  bool isRunning_ = false;
};
