#pragma once
// Tweens of UI elements: anchored position, angle about Z, colour of an image, sprite or text,
// and fill amount of an image.

#include "library/quento_operation.h"
#include "library/tween_task.h"
#include "library/value_tween.h"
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

// Anchored position of a UiRect; startValue is the anchored position at construction.
class PositionUI final
    : public detail::ValueTween<PositionUI, Ref<UiRect>, Vec2, &UiRect::anchoredPosition> {
 public:
  // End = _endValue, plus the position now when isAdd.
  PositionUI(UiRect& _target, Vec2 _endValue, float _duration, float _delay,
             Callback _onComplete = {}, bool isAdd = false);
};

// Local rotation of a UI node about Z, along the shorter arc; startValue is the local rotation
// at construction.
class RotationUI final
    : public detail::ValueTween<RotationUI, Ref<SceneNode>, Quat, &SceneNode::SetLocalRotation> {
 public:
  // End = Z(_endValue degrees), multiplied on the left of the rotation now when isAdd.
  RotationUI(SceneNode& _target, float _endValue, float _duration, float _delay,
             Callback _onComplete = {}, bool isAdd = false);
};

// Colour of a UiImage, a WorldSprite or a TextLabel (the one it was built for); startValue is
// that element's colour at construction.
class ColorImageUI final : public detail::TweenOperation<ColorImageUI> {
 public:
  ColorImageUI(UiImage& _target, Color _endValue, float _duration, float _delay,
               Callback _onComplete = {});
  ColorImageUI(WorldSprite& _target, Color _endValue, float _duration, float _delay,
               Callback _onComplete = {});
  ColorImageUI(TextLabel& _target, Color _endValue, float _duration, float _delay,
               Callback _onComplete = {});

  Color startValue;

 private:
  friend class detail::TweenTask<ColorImageUI>;
  // Stores the element in the one field of its kind; the other two stay empty.
  ColorImageUI(Color _startValue, Callback _onComplete, Ref<UiImage> _target,
               Ref<WorldSprite> _target2, Ref<TextLabel> _target3, Color _endValue, float _duration,
               float _delay);
  bool Write(Color v);
  bool WriteStep(float t) { return Write(Color::Lerp(startValue, endValue, t)); }
  bool WriteEnd() { return Write(endValue); }

  StoredCallback OnComplete;
  Ref<UiImage> target;
  Ref<WorldSprite> target2;
  Ref<TextLabel> target3;
  Color endValue;
  float duration;
  float delay;
};

// Fill amount of a UiImage, from an explicit start value.
class FillImageUI final
    : public detail::ValueTween<FillImageUI, Ref<UiImage>, float, &UiImage::SetFillAmount> {
 public:
  FillImageUI(UiImage& _target, float _startValue, float _endValue, float _duration, float _delay,
              Callback _onComplete = {});
};

}  // namespace QuentoUtilities::UI
