#pragma once
// The tween facade. Each member builds one operation, runs its task on the TaskHost (its first
// step runs inside the call) and returns the task's handle, which TaskHost::StopOne accepts.
// Start values are read inside the call. Progress is linear in game time; the step that reaches
// the end writes the interpolated end, and the exact end value and onComplete follow one frame
// later.
//
// Refusals (an error log, an empty handle, no onComplete, nothing started): an empty target,
// a node without the UI element a member needs, a node without a mesh renderer for the
// material members, a shake of fewer than one swing and Interp without a callBack.

#include "library/gradient.h"
#include "library/quento_operation.h"
#include "platform/core/color.h"
#include "platform/core/vec2.h"
#include "platform/core/vec3.h"
#include "platform/scene/frame_task.h"
#include "platform/ui/color_gradient.h"
#include "platform/ui/render_material.h"

class SceneNode;

namespace QuentoUtilities {

class Quento {
 public:
  Quento() = delete;

  // Local position: to endValue, from startValue, or by endValue added to the position now.
  static TaskHandle LocalPosition(SceneNode* target, Vec3 endValue, float duration, float delay = 0,
                                  Callback onComplete = {});
  static TaskHandle LocalPosition(SceneNode* target, Vec3 startValue, Vec3 endValue, float duration,
                                  float delay = 0, Callback onComplete = {});
  static TaskHandle LocalPositionAdd(SceneNode* target, Vec3 endValue, float duration,
                                     float delay = 0, Callback onComplete = {});
  // World position, likewise.
  static TaskHandle Position(SceneNode* target, Vec3 endValue, float duration, float delay = 0,
                             Callback onComplete = {});
  static TaskHandle Position(SceneNode* target, Vec3 startValue, Vec3 endValue, float duration,
                             float delay = 0, Callback onComplete = {});
  static TaskHandle PositionAdd(SceneNode* target, Vec3 endValue, float duration, float delay = 0,
                                Callback onComplete = {});
  // Local rotation to Euler angles (degrees); Add turns about the parent's axes.
  static TaskHandle LocalEuler(SceneNode* target, Vec3 endValue, float duration, float delay = 0,
                               Callback onComplete = {});
  static TaskHandle LocalEuler(SceneNode* target, Vec3 startValue, Vec3 endValue, float duration,
                               float delay = 0, Callback onComplete = {});
  static TaskHandle LocalEulerAdd(SceneNode* target, Vec3 endValue, float duration, float delay = 0,
                                  Callback onComplete = {});
  // World rotation to Euler angles (degrees); Add turns about the world axes.
  static TaskHandle Euler(SceneNode* target, Vec3 endValue, float duration, float delay = 0,
                          Callback onComplete = {});
  static TaskHandle Euler(SceneNode* target, Vec3 startValue, Vec3 endValue, float duration,
                          float delay = 0, Callback onComplete = {});
  static TaskHandle EulerAdd(SceneNode* target, Vec3 endValue, float duration, float delay = 0,
                             Callback onComplete = {});
  // Local scale.
  static TaskHandle Scale(SceneNode* target, Vec3 endValue, float duration, float delay = 0,
                          Callback onComplete = {});
  static TaskHandle Scale(SceneNode* target, Vec3 startValue, Vec3 endValue, float duration,
                          float delay = 0, Callback onComplete = {});
  static TaskHandle ScaleMultiply(SceneNode* target, float multiplier, float duration,
                                  float delay = 0, Callback onComplete = {});
  // Shrinks to (0.001, 0.001, 0.001); with disableObject the node is deactivated right after
  // onComplete has run.
  static TaskHandle ScaleTo0(SceneNode* target, float duration, float delay = 0,
                             bool disableObject = true, Callback onComplete = {});

  // Two-phase scale pulses: to value1, then to value2 (one-value forms: back to the scale now).
  static TaskHandle Bounce(SceneNode* target, Vec3 value1, float duration1, float duration2,
                           float delay = 0, Callback onComplete = {});
  static TaskHandle Bounce(SceneNode* target, Vec3 value1, Vec3 value2, float duration1,
                           float duration2, float delay = 0, Callback onComplete = {});
  // From (0, 0, 0); switches the node's own active flag on.
  static TaskHandle BounceFrom0(SceneNode* target, Vec3 value1, float duration1, float duration2,
                                float delay = 0, Callback onComplete = {});
  static TaskHandle BounceFrom0(SceneNode* target, Vec3 value1, Vec3 value2, float duration1,
                                float duration2, float delay = 0, Callback onComplete = {});
  // Multiply bounces: to the scale now times multiplier1, then to the scale now times multiplier2
  // (one-multiplier forms: back to the scale now). All their values are numbers, so a call reads
  // as the form with more values when it can: (m1, m2, d1, d2) is the two-multiplier form, and a
  // one-multiplier form with a delay names its onComplete too (nullptr for none).
  static TaskHandle BounceMultiply(SceneNode* target, float multiplier1, float duration1,
                                   float duration2);
  static TaskHandle BounceMultiply(SceneNode* target, float multiplier1, float duration1,
                                   float duration2, float delay, Callback onComplete);
  static TaskHandle BounceMultiply(SceneNode* target, float multiplier1, float multiplier2,
                                   float duration1, float duration2, float delay = 0,
                                   Callback onComplete = {});
  // From (0, 0, 0); leaves the active flag alone. Read as BounceMultiply is.
  static TaskHandle BounceMultiplyFrom0(SceneNode* target, float multiplier1, float duration1,
                                        float duration2);
  static TaskHandle BounceMultiplyFrom0(SceneNode* target, float multiplier1, float duration1,
                                        float duration2, float delay, Callback onComplete);
  static TaskHandle BounceMultiplyFrom0(SceneNode* target, float multiplier1, float multiplier2,
                                        float duration1, float duration2, float delay = 0,
                                        Callback onComplete = {});

  // Rotational wobbles of nbrOfShake swings within totalDuration, back to the start.
  static TaskHandle Shaking(SceneNode* target, Vec3 axes, float intensity, int nbrOfShake,
                            float totalDuration, float delay = 0, Callback onComplete = {});
  static TaskHandle Shaking(SceneNode* target, Vec3 axes, Vec3 intensity, int nbrOfShake,
                            float totalDuration, float delay = 0, Callback onComplete = {});
  static TaskHandle ShakingUI(SceneNode* target, float intensity, int nbrOfShake,
                              float totalDuration, float delay = 0, Callback onComplete = {});

  // Anchored position of the node's UiRect.
  static TaskHandle PositionUI(SceneNode* target, Vec2 endValue, float duration, float delay = 0,
                               Callback onComplete = {});
  static TaskHandle PositionUI(SceneNode* target, Vec2 startValue, Vec2 endValue, float duration,
                               float delay = 0, Callback onComplete = {});
  // Adds (x, y) of endValue; its z is dropped.
  static TaskHandle PositionAddUI(SceneNode* target, Vec3 endValue, float duration, float delay = 0,
                                  Callback onComplete = {});
  // Angle about Z in degrees of a node with a UiRect. Read as BounceMultiply is: three numbers
  // are (startValue, endValue, duration); the form without a start names its onComplete when it
  // has a delay.
  static TaskHandle EulerUI(SceneNode* target, float endValue, float duration);
  static TaskHandle EulerUI(SceneNode* target, float endValue, float duration, float delay,
                            Callback onComplete);
  static TaskHandle EulerUI(SceneNode* target, float startValue, float endValue, float duration,
                            float delay = 0, Callback onComplete = {});
  static TaskHandle EulerAddUI(SceneNode* target, float endValue, float duration, float delay = 0,
                               Callback onComplete = {});

  // Main colour of the node's own mesh material (Opacity keeps r, g, b read now).
  static TaskHandle OpacityMaterial(SceneNode* target, float opacity, float duration,
                                    float delay = 0, Callback onComplete = {});
  static TaskHandle ColorMaterial(SceneNode* target, Color endValue, float duration,
                                  float delay = 0, Callback onComplete = {});
  static TaskHandle ColorMaterial(SceneNode* target, Color startValue, Color endValue,
                                  float totalDuration, float delay = 0, Callback onComplete = {});

  // Colour of the node's UiImage, else WorldSprite, else TextLabel.
  static TaskHandle OpacityImageUI(SceneNode* target, float opacity, float duration,
                                   float delay = 0, Callback onComplete = {});
  static TaskHandle ColorImageUI(SceneNode* target, Color endValue, float duration, float delay = 0,
                                 Callback onComplete = {});
  static TaskHandle ColorImageUI(SceneNode* target, Color startValue, Color endValue,
                                 float duration, float delay = 0, Callback onComplete = {});

  // Puts a gradient material on the node's UiImage, else its WorldSprite.
  static TaskHandle GradientImageUI(
      SceneNode* target, const ColorGradient& gradient, float delay = 0, Callback onComplete = {},
      UI::GradientUI::GradientType gradientType = UI::GradientUI::GradientType::LinearAlpha);
  // A new gradient material, built at once; no task.
  static std::shared_ptr<RenderMaterial> GradientMaterialCreator(
      const ColorGradient& gradient,
      GradientCreator::GradientType gradientType = GradientCreator::GradientType::LinearAlpha);

  // Fill amount of the node's UiImage: from 0 to 1, or between the given values.
  static TaskHandle FillImageUI(SceneNode* target, float duration, float delay = 0,
                                Callback onComplete = {});
  static TaskHandle FillImageUI(SceneNode* target, float startValue, float endValue, float duration,
                                float delay = 0, Callback onComplete = {});

  // A float from startValue to endValue delivered to callBack at every step.
  static TaskHandle Interp(FloatCallback callBack, float startValue, float endValue, float duration,
                           float delay = 0, Callback onComplete = {});
};

}  // namespace QuentoUtilities
