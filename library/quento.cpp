#include "library/quento.h"

#include <string>

#include "library/color_material.h"
#include "library/float_interpolation.h"
#include "library/move_bounce.h"
#include "library/move_transform.h"
#include "library/shaking.h"
#include "library/task_host.h"
#include "library/ui_tweens.h"
#include "platform/core/log.h"
#include "platform/scene/scene_node.h"
#include "platform/ui/mesh_renderer.h"

namespace QuentoUtilities {

namespace {

constexpr const char* kNotUi = "Le composant n'est pas un élément d'UI";
constexpr const char* kNotImage = "Le composant n'est pas une image";

// Runs the operation's task on the host; its first step runs now.
TaskHandle Run(IQuentoOperation& op) { return TaskHost::Instance()->StartTask(op.Execute()); }

TaskHandle Refuse(const std::string& message) {
  Log::Error(message);
  return {};
}

// False (with the error) when there is no target.
bool HasTarget(const SceneNode* target, const char* member) {
  if (target) return true;
  Log::Error(std::string("Quento.") + member + ": the target is empty");
  return false;
}

// False (with the error) for a shake that has no swing to make.
bool HasSwings(int nbrOfShake, const char* member) {
  if (nbrOfShake >= 1) return true;
  Log::Error(std::string("Quento.") + member + ": nbrOfShake must be at least 1, not " +
             std::to_string(nbrOfShake));
  return false;
}

Callback ThenDeactivate(Callback onComplete, SceneNode& node) {
  return [onComplete = std::move(onComplete), ref = Ref<SceneNode>(&node)] {
    if (onComplete) onComplete();
    if (SceneNode* n = ref.Get()) n->SetActive(false);
  };
}

// Runs `make` on the node's UiImage, else WorldSprite, else TextLabel; refuses when none.
template <class Make>
TaskHandle WithImage(SceneNode& node, Make&& make) {
  if (auto* image = node.GetComponent<UiImage>()) return make(*image);
  if (auto* sprite = node.GetComponent<WorldSprite>()) return make(*sprite);
  if (auto* label = node.GetComponent<TextLabel>()) return make(*label);
  return Refuse(kNotImage);
}

TaskHandle StartBounce(SceneNode* target, Vec3 value1, Vec3 value2,
                       float duration1, float duration2, float delay, Callback onComplete,
                       bool isFrom0, bool activate) {
  Move::Bounce op(*target, value1, value2, duration1, duration2, delay, std::move(onComplete),
                  isFrom0);
  if (activate && !target->ActiveSelf()) target->SetActive(true);
  return Run(op);
}

}  // namespace

TaskHandle Quento::LocalPosition(SceneNode* target, Vec3 endValue, float duration, float delay,
                                 Callback onComplete) {
  if (!HasTarget(target, "LocalPosition")) return {};
  Move::LocalPosition op(*target, endValue, duration, delay, std::move(onComplete));
  return Run(op);
}

TaskHandle Quento::LocalPosition(SceneNode* target, Vec3 startValue, Vec3 endValue,
                                 float duration, float delay, Callback onComplete) {
  if (!HasTarget(target, "LocalPosition")) return {};
  Move::LocalPosition op(*target, endValue, duration, delay, std::move(onComplete));
  op.startValue = startValue;
  return Run(op);
}

TaskHandle Quento::LocalPositionAdd(SceneNode* target, Vec3 endValue, float duration,
                                    float delay, Callback onComplete) {
  if (!HasTarget(target, "LocalPositionAdd")) return {};
  Move::LocalPosition op(*target, endValue, duration, delay, std::move(onComplete), true);
  return Run(op);
}

TaskHandle Quento::Position(SceneNode* target, Vec3 endValue, float duration, float delay,
                            Callback onComplete) {
  if (!HasTarget(target, "Position")) return {};
  Move::Position op(*target, endValue, duration, delay, std::move(onComplete));
  return Run(op);
}

TaskHandle Quento::Position(SceneNode* target, Vec3 startValue, Vec3 endValue, float duration,
                            float delay, Callback onComplete) {
  if (!HasTarget(target, "Position")) return {};
  Move::Position op(*target, endValue, duration, delay, std::move(onComplete));
  op.startValue = startValue;
  return Run(op);
}

TaskHandle Quento::PositionAdd(SceneNode* target, Vec3 endValue, float duration, float delay,
                               Callback onComplete) {
  if (!HasTarget(target, "PositionAdd")) return {};
  Move::Position op(*target, endValue, duration, delay, std::move(onComplete), true);
  return Run(op);
}

TaskHandle Quento::LocalEuler(SceneNode* target, Vec3 endValue, float duration, float delay,
                              Callback onComplete) {
  if (!HasTarget(target, "LocalEuler")) return {};
  Move::LocalRotation op(*target, Quat::Euler(endValue), duration, delay, std::move(onComplete));
  return Run(op);
}

TaskHandle Quento::LocalEuler(SceneNode* target, Vec3 startValue, Vec3 endValue, float duration,
                              float delay, Callback onComplete) {
  if (!HasTarget(target, "LocalEuler")) return {};
  Move::LocalRotation op(*target, Quat::Euler(endValue), duration, delay, std::move(onComplete));
  op.startValue = Quat::Euler(startValue);
  return Run(op);
}

TaskHandle Quento::LocalEulerAdd(SceneNode* target, Vec3 endValue, float duration, float delay,
                                 Callback onComplete) {
  if (!HasTarget(target, "LocalEulerAdd")) return {};
  Move::LocalRotation op(*target, Quat::Euler(endValue), duration, delay, std::move(onComplete),
                         true);
  return Run(op);
}

TaskHandle Quento::Euler(SceneNode* target, Vec3 endValue, float duration, float delay,
                         Callback onComplete) {
  if (!HasTarget(target, "Euler")) return {};
  Move::Rotation op(*target, Quat::Euler(endValue), duration, delay, std::move(onComplete));
  return Run(op);
}

TaskHandle Quento::Euler(SceneNode* target, Vec3 startValue, Vec3 endValue, float duration,
                         float delay, Callback onComplete) {
  if (!HasTarget(target, "Euler")) return {};
  Move::Rotation op(*target, Quat::Euler(endValue), duration, delay, std::move(onComplete));
  op.startValue = Quat::Euler(startValue);
  return Run(op);
}

TaskHandle Quento::EulerAdd(SceneNode* target, Vec3 endValue, float duration, float delay,
                            Callback onComplete) {
  if (!HasTarget(target, "EulerAdd")) return {};
  Move::Rotation op(*target, Quat::Euler(endValue), duration, delay, std::move(onComplete), true);
  return Run(op);
}

TaskHandle Quento::Scale(SceneNode* target, Vec3 endValue, float duration, float delay,
                         Callback onComplete) {
  if (!HasTarget(target, "Scale")) return {};
  Move::Scale op(*target, endValue, duration, delay, std::move(onComplete));
  return Run(op);
}

TaskHandle Quento::Scale(SceneNode* target, Vec3 startValue, Vec3 endValue, float duration,
                         float delay, Callback onComplete) {
  if (!HasTarget(target, "Scale")) return {};
  Move::Scale op(*target, endValue, duration, delay, std::move(onComplete));
  op.startValue = startValue;
  return Run(op);
}

TaskHandle Quento::ScaleMultiply(SceneNode* target, float multiplier, float duration,
                                 float delay, Callback onComplete) {
  if (!HasTarget(target, "ScaleMultiply")) return {};
  Move::Scale op(*target, target->LocalScale() * multiplier, duration, delay,
                 std::move(onComplete));
  return Run(op);
}

TaskHandle Quento::ScaleTo0(SceneNode* target, float duration, float delay, bool disableObject,
                            Callback onComplete) {
  if (!HasTarget(target, "ScaleTo0")) return {};
  if (disableObject) onComplete = ThenDeactivate(std::move(onComplete), *target);
  Move::Scale op(*target, Vec3::One() * 0.001f, duration, delay, std::move(onComplete));
  return Run(op);
}

TaskHandle Quento::Bounce(SceneNode* target, Vec3 value1, float duration1, float duration2,
                          float delay, Callback onComplete) {
  if (!HasTarget(target, "Bounce")) return {};
  return StartBounce(target, value1, target->LocalScale(), duration1, duration2, delay,
                     std::move(onComplete), false, false);
}

TaskHandle Quento::Bounce(SceneNode* target, Vec3 value1, Vec3 value2, float duration1,
                          float duration2, float delay, Callback onComplete) {
  if (!HasTarget(target, "Bounce")) return {};
  return StartBounce(target, value1, value2, duration1, duration2, delay,
                     std::move(onComplete), false, false);
}

TaskHandle Quento::BounceFrom0(SceneNode* target, Vec3 value1, float duration1, float duration2,
                               float delay, Callback onComplete) {
  if (!HasTarget(target, "BounceFrom0")) return {};
  return StartBounce(target, value1, target->LocalScale(), duration1, duration2,
                     delay, std::move(onComplete), true, true);
}

TaskHandle Quento::BounceFrom0(SceneNode* target, Vec3 value1, Vec3 value2, float duration1,
                               float duration2, float delay, Callback onComplete) {
  if (!HasTarget(target, "BounceFrom0")) return {};
  return StartBounce(target, value1, value2, duration1, duration2, delay,
                     std::move(onComplete), true, true);
}

TaskHandle Quento::BounceMultiply(SceneNode* target, float multiplier1, float duration1,
                                  float duration2, float delay, Callback onComplete) {
  if (!HasTarget(target, "BounceMultiply")) return {};
  const Vec3 now = target->LocalScale();
  return StartBounce(target, now * multiplier1, now, duration1, duration2, delay,
                     std::move(onComplete), false, false);
}

TaskHandle Quento::BounceMultiply(SceneNode* target, float multiplier1, float multiplier2,
                                  float duration1, float duration2, float delay,
                                  Callback onComplete) {
  if (!HasTarget(target, "BounceMultiply")) return {};
  const Vec3 now = target->LocalScale();
  return StartBounce(target, now * multiplier1, now * multiplier2, duration1,
                     duration2, delay, std::move(onComplete), false, false);
}

TaskHandle Quento::BounceMultiplyFrom0(SceneNode* target, float multiplier1, float duration1,
                                       float duration2, float delay, Callback onComplete) {
  if (!HasTarget(target, "BounceMultiplyFrom0")) return {};
  const Vec3 now = target->LocalScale();
  return StartBounce(target, now * multiplier1, now, duration1, duration2,
                     delay, std::move(onComplete), true, false);
}

TaskHandle Quento::BounceMultiplyFrom0(SceneNode* target, float multiplier1, float multiplier2,
                                       float duration1, float duration2, float delay,
                                       Callback onComplete) {
  if (!HasTarget(target, "BounceMultiplyFrom0")) return {};
  const Vec3 now = target->LocalScale();
  return StartBounce(target, now * multiplier1, now * multiplier2,
                     duration1, duration2, delay, std::move(onComplete), true, false);
}

TaskHandle Quento::Shaking(SceneNode* target, Vec3 axes, float intensity, int nbrOfShake,
                           float totalDuration, float delay, Callback onComplete) {
  return Shaking(target, axes, Vec3(intensity, intensity, intensity), nbrOfShake, totalDuration,
                 delay, std::move(onComplete));
}

TaskHandle Quento::Shaking(SceneNode* target, Vec3 axes, Vec3 intensity, int nbrOfShake,
                           float totalDuration, float delay, Callback onComplete) {
  if (!HasTarget(target, "Shaking") || !HasSwings(nbrOfShake, "Shaking")) return {};
  Move::Shaking op(*target, axes, intensity, nbrOfShake, totalDuration, delay,
                   std::move(onComplete));
  return Run(op);
}

TaskHandle Quento::ShakingUI(SceneNode* target, float intensity, int nbrOfShake,
                             float totalDuration, float delay, Callback onComplete) {
  if (!HasTarget(target, "ShakingUI") || !HasSwings(nbrOfShake, "ShakingUI")) return {};
  UI::ShakingUI op(*target, intensity, nbrOfShake, totalDuration, delay, std::move(onComplete));
  return Run(op);
}

TaskHandle Quento::PositionUI(SceneNode* target, Vec2 endValue, float duration, float delay,
                              Callback onComplete) {
  if (!HasTarget(target, "PositionUI")) return {};
  UiRect* rect = target->GetComponent<UiRect>();
  if (!rect) return Refuse(kNotUi);
  UI::PositionUI op(*rect, endValue, duration, delay, std::move(onComplete));
  return Run(op);
}

TaskHandle Quento::PositionUI(SceneNode* target, Vec2 startValue, Vec2 endValue, float duration,
                              float delay, Callback onComplete) {
  if (!HasTarget(target, "PositionUI")) return {};
  UiRect* rect = target->GetComponent<UiRect>();
  if (!rect) return Refuse(kNotUi);
  UI::PositionUI op(*rect, endValue, duration, delay, std::move(onComplete));
  op.startValue = startValue;
  return Run(op);
}

TaskHandle Quento::PositionAddUI(SceneNode* target, Vec3 endValue, float duration, float delay,
                                 Callback onComplete) {
  if (!HasTarget(target, "PositionAddUI")) return {};
  UiRect* rect = target->GetComponent<UiRect>();
  if (!rect) return Refuse(kNotUi);
  UI::PositionUI op(*rect, Vec2(endValue.x, endValue.y), duration, delay, std::move(onComplete),
                    true);
  return Run(op);
}

TaskHandle Quento::EulerUI(SceneNode* target, float endValue, float duration, float delay,
                           Callback onComplete) {
  if (!HasTarget(target, "EulerUI")) return {};
  if (!target->GetComponent<UiRect>()) return Refuse(kNotUi);
  UI::RotationUI op(*target, endValue, duration, delay, std::move(onComplete));
  return Run(op);
}

TaskHandle Quento::EulerUI(SceneNode* target, float startValue, float endValue, float duration,
                           float delay, Callback onComplete) {
  if (!HasTarget(target, "EulerUI")) return {};
  if (!target->GetComponent<UiRect>()) return Refuse(kNotUi);
  UI::RotationUI op(*target, endValue, duration, delay, std::move(onComplete));
  op.startValue = Quat::Euler(0.0f, 0.0f, startValue);
  return Run(op);
}

TaskHandle Quento::EulerAddUI(SceneNode* target, float endValue, float duration, float delay,
                              Callback onComplete) {
  if (!HasTarget(target, "EulerAddUI")) return {};
  if (!target->GetComponent<UiRect>()) return Refuse(kNotUi);
  UI::RotationUI op(*target, endValue, duration, delay, std::move(onComplete), true);
  return Run(op);
}

namespace {
// The node's mesh renderer, or nullptr with the error.
MeshRenderer* MeshOf(SceneNode* target, const char* member) {
  if (!HasTarget(target, member)) return nullptr;
  MeshRenderer* renderer = target->GetComponent<MeshRenderer>();
  if (!renderer)
    Log::Error(std::string("Quento.") + member + ": the node \"" + target->Name() +
               "\" draws no mesh");
  return renderer;
}
}  // namespace

TaskHandle Quento::OpacityMaterial(SceneNode* target, float opacity, float duration, float delay,
                                   Callback onComplete) {
  MeshRenderer* renderer = MeshOf(target, "OpacityMaterial");
  if (!renderer) return {};
  Color end = renderer->Material().color;
  end.a = opacity;
  Material::ColorMaterial op(*renderer, end, duration, delay, std::move(onComplete));
  return Run(op);
}

TaskHandle Quento::ColorMaterial(SceneNode* target, Color endValue, float duration, float delay,
                                 Callback onComplete) {
  MeshRenderer* renderer = MeshOf(target, "ColorMaterial");
  if (!renderer) return {};
  Material::ColorMaterial op(*renderer, endValue, duration, delay, std::move(onComplete));
  return Run(op);
}

TaskHandle Quento::ColorMaterial(SceneNode* target, Color startValue, Color endValue,
                                 float totalDuration, float delay, Callback onComplete) {
  MeshRenderer* renderer = MeshOf(target, "ColorMaterial");
  if (!renderer) return {};
  Material::ColorMaterial op(*renderer, endValue, totalDuration, delay, std::move(onComplete));
  op.startValue = startValue;
  return Run(op);
}

TaskHandle Quento::OpacityImageUI(SceneNode* target, float opacity, float duration, float delay,
                                  Callback onComplete) {
  if (!HasTarget(target, "OpacityImageUI")) return {};
  return WithImage(*target, [&](auto& element) {
    Color end = element.color;
    end.a = opacity;
    UI::ColorImageUI op(element, end, duration, delay, std::move(onComplete));
    return Run(op);
  });
}

TaskHandle Quento::ColorImageUI(SceneNode* target, Color endValue, float duration, float delay,
                                Callback onComplete) {
  if (!HasTarget(target, "ColorImageUI")) return {};
  return WithImage(*target, [&](auto& element) {
    UI::ColorImageUI op(element, endValue, duration, delay, std::move(onComplete));
    return Run(op);
  });
}

TaskHandle Quento::ColorImageUI(SceneNode* target, Color startValue, Color endValue,
                                float duration, float delay, Callback onComplete) {
  if (!HasTarget(target, "ColorImageUI")) return {};
  return WithImage(*target, [&](auto& element) {
    UI::ColorImageUI op(element, endValue, duration, delay, std::move(onComplete));
    op.startValue = startValue;
    return Run(op);
  });
}

TaskHandle Quento::GradientImageUI(SceneNode* target, const ColorGradient& gradient, float delay,
                                   Callback onComplete,
                                   UI::GradientUI::GradientType gradientType) {
  if (!HasTarget(target, "GradientImageUI")) return {};
  if (auto* image = target->GetComponent<UiImage>()) {
    UI::GradientUI op(*image, gradient, gradientType, delay, std::move(onComplete));
    return Run(op);
  }
  if (auto* sprite = target->GetComponent<WorldSprite>()) {
    UI::GradientUI op(*sprite, gradient, gradientType, delay, std::move(onComplete));
    return Run(op);
  }
  return Refuse(kNotImage);
}

std::shared_ptr<RenderMaterial> Quento::GradientMaterialCreator(
    const ColorGradient& gradient, GradientCreator::GradientType gradientType) {
  return GradientCreator(gradient, gradientType).ExecuteReturn();
}

TaskHandle Quento::FillImageUI(SceneNode* target, float duration, float delay,
                               Callback onComplete) {
  return FillImageUI(target, 0.0f, 1.0f, duration, delay, std::move(onComplete));
}

TaskHandle Quento::FillImageUI(SceneNode* target, float startValue, float endValue,
                               float duration, float delay, Callback onComplete) {
  if (!HasTarget(target, "FillImageUI")) return {};
  UiImage* image = target->GetComponent<UiImage>();
  if (!image) return Refuse(kNotImage);
  UI::FillImageUI op(*image, startValue, endValue, duration, delay, std::move(onComplete));
  return Run(op);
}

TaskHandle Quento::Interp(FloatCallback callBack, float startValue, float endValue,
                          float duration, float delay, Callback onComplete) {
  if (!callBack) return Refuse("Quento.Interp: the callBack is empty");
  Float::Interpolation op(startValue, endValue, duration, delay, std::move(callBack),
                          std::move(onComplete));
  return Run(op);
}

}  // namespace QuentoUtilities
