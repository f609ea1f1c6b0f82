#pragma once
// Tweens of UI elements: anchored position, angle about Z, colour of an image, sprite or text,
// and fill amount of an image.

#include "library/quento_operation.h"
#include "library/tween_task.h"
#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/core/quat.h"
#include "platform/core/vec2.h"
#include "platform/scene/scene_node.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/world_sprite.h"

namespace QuentoUtilities::UI {

// Anchored position of a UiRect.
class PositionUI final : public IQuentoOperation {
 public:
  // End = _endValue, plus the position now when isAdd.
  PositionUI(UiRect& _target, Vec2 _endValue, float _duration, float _delay,
             Callback _onComplete = {}, bool isAdd = false);
  std::unique_ptr<SteppedTask> Execute() override { return detail::MakeTweenTask(*this); }

  Vec2 startValue;

 private:
  friend class detail::TweenTask<PositionUI>;
  static constexpr bool kTestsTargetAtStart = false;
  Vec2 Interpolate(float t) const { return Vec2::Lerp(startValue, endValue, t); }
  bool WriteStep(Vec2 v);
  bool WriteEnd() { return WriteStep(endValue); }
  bool Alive() const { return true; }

  StoredCallback OnComplete;
  Ref<UiRect> target;
  Vec2 endValue;
  float duration;
  float delay;
};

// Local rotation of a UI node about Z, along the shorter arc.
class RotationUI final : public IQuentoOperation {
 public:
  // End = Z(_endValue degrees), multiplied on the left of the rotation now when isAdd.
  RotationUI(SceneNode& _target, float _endValue, float _duration, float _delay,
             Callback _onComplete = {}, bool isAdd = false);
  std::unique_ptr<SteppedTask> Execute() override { return detail::MakeTweenTask(*this); }

  Quat startValue;  // the local rotation at construction

 private:
  friend class detail::TweenTask<RotationUI>;
  static constexpr bool kTestsTargetAtStart = false;
  Quat Interpolate(float t) const { return Quat::Lerp(startValue, endValue, t); }
  bool WriteStep(Quat v);
  bool WriteEnd() { return WriteStep(endValue); }
  bool Alive() const { return true; }

  StoredCallback OnComplete;
  Ref<SceneNode> target;
  Quat endValue;
  float duration;
  float delay;
};

// Colour of a UiImage, a WorldSprite or a TextLabel (the one it was built for).
class ColorImageUI final : public IQuentoOperation {
 public:
  ColorImageUI(UiImage& _target, Color _endValue, float _duration, float _delay,
               Callback _onComplete = {});
  ColorImageUI(WorldSprite& _target, Color _endValue, float _duration, float _delay,
               Callback _onComplete = {});
  ColorImageUI(TextLabel& _target, Color _endValue, float _duration, float _delay,
               Callback _onComplete = {});
  std::unique_ptr<SteppedTask> Execute() override { return detail::MakeTweenTask(*this); }

  Color startValue;

 private:
  friend class detail::TweenTask<ColorImageUI>;
  static constexpr bool kTestsTargetAtStart = false;
  Color Interpolate(float t) const { return Color::Lerp(startValue, endValue, t); }
  bool WriteStep(Color v);
  bool WriteEnd() { return WriteStep(endValue); }
  bool Alive() const { return true; }

  StoredCallback OnComplete;
  Ref<UiImage> target;
  Ref<WorldSprite> target2;
  Ref<TextLabel> target3;
  Color endValue;
  float duration;
  float delay;
};

// Fill amount of a UiImage, from an explicit start value.
class FillImageUI final : public IQuentoOperation {
 public:
  FillImageUI(UiImage& _target, float _startValue, float _endValue, float _duration,
              float _delay, Callback _onComplete = {});
  std::unique_ptr<SteppedTask> Execute() override { return detail::MakeTweenTask(*this); }

  float startValue;

 private:
  friend class detail::TweenTask<FillImageUI>;
  static constexpr bool kTestsTargetAtStart = false;
  float Interpolate(float t) const { return Mathf::Lerp(startValue, endValue, t); }
  bool WriteStep(float v);
  bool WriteEnd() { return WriteStep(endValue); }
  bool Alive() const { return true; }

  StoredCallback OnComplete;
  Ref<UiImage> target;
  float endValue;
  float duration;
  float delay;
};

}  // namespace QuentoUtilities::UI
