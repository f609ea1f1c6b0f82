/*
 * Starts tweens, shakes, bounces and gradients on a node and returns a handle to the running task.
 * A member first runs a lookup such as NodeOf, ComponentOf or MeshOf, which logs the reason when
 * it finds nothing; Start or StartFrom then sees a null element and returns an empty handle.
 * Otherwise they build the operation as a local object and Run hands its task to TaskHost. Bounces
 * take their own route through StartBounce. Interp needs no node, and GradientMaterialCreator
 * builds a material without any task.
 */
#include "library/quento.h"

#include <string>
#include <type_traits>
#include <utility>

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

// Logged when the node has no UiRect.
constexpr const char* kNotUi = "Le composant n'est pas un élément d'UI";
// Logged when the node has no UiImage or, for the colour and gradient members, none of the
// component types they accept.
constexpr const char* kNotImage = "Le composant n'est pas une image";

// Runs the operation's task on the host; its first step runs now.
TaskHandle Run(IQuentoOperation& op) {
  // The operation is a local of the caller and dies when that returns, so the task made by Execute
  // must own what it needs; BounceTask, for example, holds a copy of its operation.
  return TaskHost::Instance()->StartTask(op.Execute());
}

// Logs and returns the empty handle, so a member can refuse in a single return statement.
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

// The target, or nullptr with the error when it is empty.
SceneNode* NodeOf(SceneNode* target, const char* member) {
  return HasTarget(target, member) ? target : nullptr;
}

// The target of a shake, or nullptr with the error when it is empty or there is no swing to make.
SceneNode* ShakeTargetOf(SceneNode* target, int nbrOfShake, const char* member) {
  if (!HasTarget(target, member)) return nullptr;
  // 1 is the smallest count accepted; 0 or a negative one is refused before a shake is built.
  if (nbrOfShake >= 1) return target;
  Log::Error(std::string("Quento.") + member + ": nbrOfShake must be at least 1, not " +
             std::to_string(nbrOfShake));
  return nullptr;
}

// The target's component C, or nullptr with the error: `refusal` when the node has none.
template <class C>
C* ComponentOf(SceneNode* target, const char* member, const char* refusal) {
  if (!HasTarget(target, member)) return nullptr;
  C* component = target->GetComponent<C>();
  // Refuse is called for its log only; its handle is dropped and the caller gets the null
  // component.
  if (!component) Refuse(refusal);
  return component;
}

// The target when it has a UiRect, or nullptr with the error (RotationUI turns the node itself).
SceneNode* UiNodeOf(SceneNode* target, const char* member) {
  return ComponentOf<UiRect>(target, member, kNotUi) ? target : nullptr;
}

// The target's mesh renderer, or nullptr with the error.
MeshRenderer* MeshOf(SceneNode* target, const char* member) {
  if (!HasTarget(target, member)) return nullptr;
  MeshRenderer* renderer = target->GetComponent<MeshRenderer>();
  if (!renderer)
    Log::Error(std::string("Quento.") + member + ": the node \"" + target->Name() +
               "\" draws no mesh");
  return renderer;
}

// Passed for the start value when the one read at construction is kept.
struct StartReadNow {};

// Builds Op on `element` (the node, or the component found on it) from `args`, overwrites its
// startValue with `start` unless that is StartReadNow, and runs its task on the host. Nothing
// when `element` is null: its lookup has logged why.
template <class Op, class Start, class Element, class... Args>
TaskHandle StartFrom(const Start& start, Element* element, Args&&... args) {
  // The arguments were evaluated before this test, so a member whose arguments read from the
  // target must check it first, as ScaleMultiply does.
  if (!element) return {};
  Op op(*element, std::forward<Args>(args)...);
  // Dropped at compile time for StartReadNow, which lets an operation without a startValue, such
  // as UI::GradientUI, come through here too. For the others it must come before Run, whose first
  // step runs at once.
  if constexpr (!std::is_same_v<Start, StartReadNow>) op.startValue = start;
  return Run(op);
}

// StartFrom keeping the start value read at construction.
template <class Op, class Element, class... Args>
TaskHandle Start(Element* element, Args&&... args) {
  return StartFrom<Op>(StartReadNow{}, element, std::forward<Args>(args)...);
}

// Runs `make` on the first of the components Elements found on the node; refuses when it has
// none of them.
template <class Element, class... Others, class Make>
TaskHandle WithFirstOf(SceneNode& node, Make&& make) {
  // The order of the template arguments is the priority: with UiImage listed first, a node that
  // has both a UiImage and a TextLabel gets only its UiImage handed to make.
  if (auto* element = node.GetComponent<Element>()) return make(*element);
  // Tries the remaining types one by one; when none is left, the call logs and returns an empty
  // handle.
  if constexpr (sizeof...(Others) > 0)
    return WithFirstOf<Others...>(node, std::forward<Make>(make));
  else
    return Refuse(kNotImage);
}

// The colour members' lookup: the node's UiImage, else WorldSprite, else TextLabel.
template <class Make>
TaskHandle WithImage(SceneNode* target, const char* member, Make&& make) {
  if (!HasTarget(target, member)) return {};
  // At most one component is passed to make, so it runs once at the most and the members' lambdas
  // may move their onComplete out.
  return WithFirstOf<UiImage, WorldSprite, TextLabel>(*target, std::forward<Make>(make));
}

// Wraps the callback so that the node is switched off after it. The node is held by Ref and looked
// up only once onComplete has run, so a callback that destroys the node leaves nothing to
// deactivate.
Callback ThenDeactivate(Callback onComplete, SceneNode& node) {
  return [onComplete = std::move(onComplete), ref = Ref<SceneNode>(&node)] {
    if (onComplete) onComplete();
    if (SceneNode* n = ref.Get()) n->SetActive(false);
  };
}

// Common end of the bounce members. isFrom0 starts phase 1 at scale zero instead of the current
// scale; activate switches an inactive node on.
TaskHandle StartBounce(SceneNode* target, Vec3 value1, Vec3 value2, float duration1,
                       float duration2, float delay, Callback onComplete, bool isFrom0,
                       bool activate) {
  // Silent, because the caller's NodeOf or HasTarget has already logged the empty target.
  if (!target) return {};
  Move::Bounce op(*target, value1, value2, duration1, duration2, delay, std::move(onComplete),
                  isFrom0);
  // Comes before Run, because the first step runs at once and should find the node active.
  if (activate && !target->ActiveSelf()) target->SetActive(true);
  return Run(op);
}

// The multiply bounces: to the scale now times multiplier1, then times multiplier2.
TaskHandle StartBounceMultiply(SceneNode* target, const char* member, float multiplier1,
                               float multiplier2, float duration1, float duration2, float delay,
                               Callback onComplete, bool isFrom0) {
  if (!HasTarget(target, member)) return {};
  // Read once for both ends: at scale (2, 2, 2), multipliers 1.5 and 1 give (3, 3, 3) and then (2,
  // 2, 2). With isFrom0 only the start becomes zero; the ends still come from this scale.
  const Vec3 now = target->LocalScale();
  return StartBounce(target, now * multiplier1, now * multiplier2, duration1, duration2, delay,
                     std::move(onComplete), isFrom0, false);
}

}  // namespace

// The local position at this call is the start, even when a delay follows.
TaskHandle Quento::LocalPosition(SceneNode* target, Vec3 endValue, float duration, float delay,
                                 Callback onComplete) {
  return Start<Move::LocalPosition>(NodeOf(target, "LocalPosition"), endValue, duration, delay,
                                    std::move(onComplete));
}

// The given startValue replaces the position read by the constructor. endValue is absolute here,
// so the swap leaves the end alone.
TaskHandle Quento::LocalPosition(SceneNode* target, Vec3 startValue, Vec3 endValue, float duration,
                                 float delay, Callback onComplete) {
  return StartFrom<Move::LocalPosition>(startValue, NodeOf(target, "LocalPosition"), endValue,
                                        duration, delay, std::move(onComplete));
}

// endValue is an offset here, as the trailing true is isAdd: from (1, 0, 0), an offset of (0, 2,
// 0) ends at (1, 2, 0).
TaskHandle Quento::LocalPositionAdd(SceneNode* target, Vec3 endValue, float duration, float delay,
                                    Callback onComplete) {
  return Start<Move::LocalPosition>(NodeOf(target, "LocalPositionAdd"), endValue, duration, delay,
                                    std::move(onComplete), true);
}

// endValue is in world coordinates; LocalPosition is the form that moves a child relative to its
// parent.
TaskHandle Quento::Position(SceneNode* target, Vec3 endValue, float duration, float delay,
                            Callback onComplete) {
  return Start<Move::Position>(NodeOf(target, "Position"), endValue, duration, delay,
                               std::move(onComplete));
}

// startValue is a world position too, and takes the place of the one read at construction.
TaskHandle Quento::Position(SceneNode* target, Vec3 startValue, Vec3 endValue, float duration,
                            float delay, Callback onComplete) {
  return StartFrom<Move::Position>(startValue, NodeOf(target, "Position"), endValue, duration,
                                   delay, std::move(onComplete));
}

// The offset is added to the world position, so it runs along the world axes and not along those
// of the parent.
TaskHandle Quento::PositionAdd(SceneNode* target, Vec3 endValue, float duration, float delay,
                               Callback onComplete) {
  return Start<Move::Position>(NodeOf(target, "PositionAdd"), endValue, duration, delay,
                               std::move(onComplete), true);
}

// The three angles become one quaternion and the turn takes the shorter arc: measured from the
// current rotation, three quarters of a turn shows as a quarter the other way, and a full turn as
// no motion.
TaskHandle Quento::LocalEuler(SceneNode* target, Vec3 endValue, float duration, float delay,
                              Callback onComplete) {
  return Start<Move::LocalRotation>(NodeOf(target, "LocalEuler"), Quat::Euler(endValue), duration,
                                    delay, std::move(onComplete));
}

// Both ends are converted, since the operation's startValue is a Quat. Only the two orientations
// count, not the way the angles would run between them.
TaskHandle Quento::LocalEuler(SceneNode* target, Vec3 startValue, Vec3 endValue, float duration,
                              float delay, Callback onComplete) {
  return StartFrom<Move::LocalRotation>(Quat::Euler(startValue), NodeOf(target, "LocalEuler"),
                                        Quat::Euler(endValue), duration, delay,
                                        std::move(onComplete));
}

// The added turn is multiplied on the left of the current local rotation, so it goes about the
// parent's axes and not the node's own.
TaskHandle Quento::LocalEulerAdd(SceneNode* target, Vec3 endValue, float duration, float delay,
                                 Callback onComplete) {
  return Start<Move::LocalRotation>(NodeOf(target, "LocalEulerAdd"), Quat::Euler(endValue),
                                    duration, delay, std::move(onComplete), true);
}

// World-space counterpart of LocalEuler, with the same shorter arc.
TaskHandle Quento::Euler(SceneNode* target, Vec3 endValue, float duration, float delay,
                         Callback onComplete) {
  return Start<Move::Rotation>(NodeOf(target, "Euler"), Quat::Euler(endValue), duration, delay,
                               std::move(onComplete));
}

// startValue is converted before it is stored, as Rotation blends quaternions and not angles.
TaskHandle Quento::Euler(SceneNode* target, Vec3 startValue, Vec3 endValue, float duration,
                         float delay, Callback onComplete) {
  return StartFrom<Move::Rotation>(Quat::Euler(startValue), NodeOf(target, "Euler"),
                                   Quat::Euler(endValue), duration, delay, std::move(onComplete));
}

// Multiplied on the left of the world rotation, so the added turn goes about the world axes.
TaskHandle Quento::EulerAdd(SceneNode* target, Vec3 endValue, float duration, float delay,
                            Callback onComplete) {
  return Start<Move::Rotation>(NodeOf(target, "EulerAdd"), Quat::Euler(endValue), duration, delay,
                               std::move(onComplete), true);
}

// endValue is an absolute local scale; ScaleMultiply is the relative form.
TaskHandle Quento::Scale(SceneNode* target, Vec3 endValue, float duration, float delay,
                         Callback onComplete) {
  return Start<Move::Scale>(NodeOf(target, "Scale"), endValue, duration, delay,
                            std::move(onComplete));
}

// The blend ignores the node's present scale: a startValue of (0, 0, 0) makes it grow from
// nothing, whatever its size now.
TaskHandle Quento::Scale(SceneNode* target, Vec3 startValue, Vec3 endValue, float duration,
                         float delay, Callback onComplete) {
  return StartFrom<Move::Scale>(startValue, NodeOf(target, "Scale"), endValue, duration, delay,
                                std::move(onComplete));
}

TaskHandle Quento::ScaleMultiply(SceneNode* target, float multiplier, float duration, float delay,
                                 Callback onComplete) {
  // Checked here because the next statement already reads the target's scale. A scale of (2, 2, 2)
  // with multiplier 0.5 ends at (1, 1, 1).
  if (!HasTarget(target, "ScaleMultiply")) return {};
  return Start<Move::Scale>(target, target->LocalScale() * multiplier, duration, delay,
                            std::move(onComplete));
}

TaskHandle Quento::ScaleTo0(SceneNode* target, float duration, float delay, bool disableObject,
                            Callback onComplete) {
  if (!HasTarget(target, "ScaleTo0")) return {};
  // The switch-off hangs on the end callback, so it waits for the tween to complete and comes
  // after the caller's own onComplete.
  if (disableObject) onComplete = ThenDeactivate(std::move(onComplete), *target);
  // The end is 0.001 per axis and not zero, so ScaleMultiply can still bring the node back: 0.001
  // times 1000 is 1.
  return Start<Move::Scale>(target, Vec3::One() * 0.001f, duration, delay, std::move(onComplete));
}

TaskHandle Quento::Bounce(SceneNode* target, Vec3 value1, float duration1, float duration2,
                          float delay, Callback onComplete) {
  if (!HasTarget(target, "Bounce")) return {};
  // value2 is the scale at this call, so the node goes to value1 and returns to its present size.
  // Called in the middle of another scale tween, it takes that moment's scale as the end.
  return Bounce(target, value1, target->LocalScale(), duration1, duration2, delay,
                std::move(onComplete));
}

TaskHandle Quento::Bounce(SceneNode* target, Vec3 value1, Vec3 value2, float duration1,
                          float duration2, float delay, Callback onComplete) {
  // The two flags are isFrom0 and activate: phase 1 starts at the current scale, and the node's
  // active state is left alone.
  return StartBounce(NodeOf(target, "Bounce"), value1, value2, duration1, duration2, delay,
                     std::move(onComplete), false, false);
}

TaskHandle Quento::BounceFrom0(SceneNode* target, Vec3 value1, float duration1, float duration2,
                               float delay, Callback onComplete) {
  if (!HasTarget(target, "BounceFrom0")) return {};
  // value2 is the scale now. After ScaleTo0 that is 0.001, so growing back from there needs the
  // form that takes value2.
  return BounceFrom0(target, value1, target->LocalScale(), duration1, duration2, delay,
                     std::move(onComplete));
}

TaskHandle Quento::BounceFrom0(SceneNode* target, Vec3 value1, Vec3 value2, float duration1,
                               float duration2, float delay, Callback onComplete) {
  // Both flags are true: phase 1 starts at zero, and an inactive node is switched on first.
  return StartBounce(NodeOf(target, "BounceFrom0"), value1, value2, duration1, duration2, delay,
                     std::move(onComplete), true, true);
}

// The one-multiplier forms end at the scale now: the scale now times 1, exactly.
TaskHandle Quento::BounceMultiply(SceneNode* target, float multiplier1, float duration1,
                                  float duration2) {
  // The Callback() in sixth place tells this call apart from the two-multiplier form, whose sixth
  // argument is the delay.
  return BounceMultiply(target, multiplier1, duration1, duration2, 0.0f, Callback());
}

TaskHandle Quento::BounceMultiply(SceneNode* target, float multiplier1, float duration1,
                                  float duration2, float delay, Callback onComplete) {
  return StartBounceMultiply(target, "BounceMultiply", multiplier1, 1.0f, duration1, duration2,
                             delay, std::move(onComplete), false);
}

// Both multipliers refer to the scale at this call, not to each other: from scale 1, multipliers 2
// and 0.5 give 2 and then 0.5.
TaskHandle Quento::BounceMultiply(SceneNode* target, float multiplier1, float multiplier2,
                                  float duration1, float duration2, float delay,
                                  Callback onComplete) {
  return StartBounceMultiply(target, "BounceMultiply", multiplier1, multiplier2, duration1,
                             duration2, delay, std::move(onComplete), false);
}

TaskHandle Quento::BounceMultiplyFrom0(SceneNode* target, float multiplier1, float duration1,
                                       float duration2) {
  // As in BounceMultiply, the explicit Callback() picks the one-multiplier form.
  return BounceMultiplyFrom0(target, multiplier1, duration1, duration2, 0.0f, Callback());
}

TaskHandle Quento::BounceMultiplyFrom0(SceneNode* target, float multiplier1, float duration1,
                                       float duration2, float delay, Callback onComplete) {
  // Starts at zero but, unlike BounceFrom0, does not switch an inactive node on:
  // StartBounceMultiply passes false for activate.
  return StartBounceMultiply(target, "BounceMultiplyFrom0", multiplier1, 1.0f, duration1, duration2,
                             delay, std::move(onComplete), true);
}

// The present scale sets both ends although the start is zero, so a node whose scale is already
// zero stays at zero throughout.
TaskHandle Quento::BounceMultiplyFrom0(SceneNode* target, float multiplier1, float multiplier2,
                                       float duration1, float duration2, float delay,
                                       Callback onComplete) {
  return StartBounceMultiply(target, "BounceMultiplyFrom0", multiplier1, multiplier2, duration1,
                             duration2, delay, std::move(onComplete), true);
}

// Spreads the one strength over x, y and z and goes on to the Vec3 form, which makes the checks.
TaskHandle Quento::Shaking(SceneNode* target, Vec3 axes, float intensity, int nbrOfShake,
                           float totalDuration, float delay, Callback onComplete) {
  return Shaking(target, axes, Vec3(intensity, intensity, intensity), nbrOfShake, totalDuration,
                 delay, std::move(onComplete));
}

// An empty target or an nbrOfShake below 1 gives a null element, so nothing starts and onComplete
// is not called.
TaskHandle Quento::Shaking(SceneNode* target, Vec3 axes, Vec3 intensity, int nbrOfShake,
                           float totalDuration, float delay, Callback onComplete) {
  return Start<Move::Shaking>(ShakeTargetOf(target, nbrOfShake, "Shaking"), axes, intensity,
                              nbrOfShake, totalDuration, delay, std::move(onComplete));
}

// The operation is built on the node itself; unlike PositionUI, this member looks up no UiRect.
TaskHandle Quento::ShakingUI(SceneNode* target, float intensity, int nbrOfShake,
                             float totalDuration, float delay, Callback onComplete) {
  return Start<UI::ShakingUI>(ShakeTargetOf(target, nbrOfShake, "ShakingUI"), intensity, nbrOfShake,
                              totalDuration, delay, std::move(onComplete));
}

// The operation is built on the node's UiRect; without one the call logs kNotUi and starts
// nothing.
TaskHandle Quento::PositionUI(SceneNode* target, Vec2 endValue, float duration, float delay,
                              Callback onComplete) {
  return Start<UI::PositionUI>(ComponentOf<UiRect>(target, "PositionUI", kNotUi), endValue,
                               duration, delay, std::move(onComplete));
}

// Same lookup as above, but startValue replaces the one the operation read when it was built.
TaskHandle Quento::PositionUI(SceneNode* target, Vec2 startValue, Vec2 endValue, float duration,
                              float delay, Callback onComplete) {
  return StartFrom<UI::PositionUI>(startValue, ComponentOf<UiRect>(target, "PositionUI", kNotUi),
                                   endValue, duration, delay, std::move(onComplete));
}

TaskHandle Quento::PositionAddUI(SceneNode* target, Vec3 endValue, float duration, float delay,
                                 Callback onComplete) {
  // Only x and y are used: an endValue of (10, 5, 3) is passed on as (10, 5).
  return Start<UI::PositionUI>(ComponentOf<UiRect>(target, "PositionAddUI", kNotUi),
                               Vec2(endValue.x, endValue.y), duration, delay, std::move(onComplete),
                               true);
}

TaskHandle Quento::EulerUI(SceneNode* target, float endValue, float duration) {
  // The Callback() in fifth place picks the form without a startValue; in the other one the fifth
  // argument is the delay.
  return EulerUI(target, endValue, duration, 0.0f, Callback());
}

TaskHandle Quento::EulerUI(SceneNode* target, float endValue, float duration, float delay,
                           Callback onComplete) {
  return Start<UI::RotationUI>(UiNodeOf(target, "EulerUI"), endValue, duration, delay,
                               std::move(onComplete));
}

TaskHandle Quento::EulerUI(SceneNode* target, float startValue, float endValue, float duration,
                           float delay, Callback onComplete) {
  // The operation's startValue is a quaternion, so the single angle becomes a turn about z, while
  // the end is passed on as a plain angle.
  return StartFrom<UI::RotationUI>(Quat::Euler(0.0f, 0.0f, startValue), UiNodeOf(target, "EulerUI"),
                                   endValue, duration, delay, std::move(onComplete));
}

TaskHandle Quento::EulerAddUI(SceneNode* target, float endValue, float duration, float delay,
                              Callback onComplete) {
  return Start<UI::RotationUI>(UiNodeOf(target, "EulerAddUI"), endValue, duration, delay,
                               std::move(onComplete), true);
}

TaskHandle Quento::OpacityMaterial(SceneNode* target, float opacity, float duration, float delay,
                                   Callback onComplete) {
  MeshRenderer* renderer = MeshOf(target, "OpacityMaterial");
  // MeshOf has logged the reason; the test is needed here because the renderer's material is read
  // before Start could check it.
  if (!renderer) return {};
  Color end = renderer->Material().color;
  // The operation reads its start from the same material, so red, green and blue are equal at both
  // ends and only alpha changes.
  end.a = opacity;
  return Start<Material::ColorMaterial>(renderer, end, duration, delay, std::move(onComplete));
}

// Blends all four channels, alpha included; OpacityMaterial is the form that changes alpha alone.
TaskHandle Quento::ColorMaterial(SceneNode* target, Color endValue, float duration, float delay,
                                 Callback onComplete) {
  return Start<Material::ColorMaterial>(MeshOf(target, "ColorMaterial"), endValue, duration, delay,
                                        std::move(onComplete));
}

TaskHandle Quento::ColorMaterial(SceneNode* target, Color startValue, Color endValue,
                                 float totalDuration, float delay, Callback onComplete) {
  // startValue takes the place of the material's own colour, so the blend does not depend on what
  // is shown now.
  return StartFrom<Material::ColorMaterial>(startValue, MeshOf(target, "ColorMaterial"), endValue,
                                            totalDuration, delay, std::move(onComplete));
}

TaskHandle Quento::OpacityImageUI(SceneNode* target, float opacity, float duration, float delay,
                                  Callback onComplete) {
  // The lambda is compiled for UiImage, WorldSprite and TextLabel alike, so each must have a color
  // and be accepted by UI::ColorImageUI.
  return WithImage(target, "OpacityImageUI", [&](auto& element) {
    Color end = element.color;
    // Red, green and blue of the end are those the element has at this call.
    end.a = opacity;
    return Start<UI::ColorImageUI>(&element, end, duration, delay, std::move(onComplete));
  });
}

TaskHandle Quento::ColorImageUI(SceneNode* target, Color endValue, float duration, float delay,
                                Callback onComplete) {
  // Capturing by reference holds because WithImage calls the lambda before it returns, not later
  // from the task.
  return WithImage(target, "ColorImageUI", [&](auto& element) {
    return Start<UI::ColorImageUI>(&element, endValue, duration, delay, std::move(onComplete));
  });
}

TaskHandle Quento::ColorImageUI(SceneNode* target, Color startValue, Color endValue, float duration,
                                float delay, Callback onComplete) {
  // startValue is stored over the colour read at construction, whichever of the three components
  // was found.
  return WithImage(target, "ColorImageUI", [&](auto& element) {
    return StartFrom<UI::ColorImageUI>(startValue, &element, endValue, duration, delay,
                                       std::move(onComplete));
  });
}

TaskHandle Quento::GradientImageUI(SceneNode* target, const ColorGradient& gradient, float delay,
                                   Callback onComplete, UI::GradientUI::GradientType gradientType) {
  if (!HasTarget(target, "GradientImageUI")) return {};
  // TextLabel is not in this list: GradientUI has constructors for an image and a world sprite
  // alone, so a node with just a label is refused.
  return WithFirstOf<UiImage, WorldSprite>(*target, [&](auto& element) {
    // The gradient is copied into the operation, so the caller's own may change or go away while
    // keys are still being collected.
    return Start<UI::GradientUI>(&element, gradient, gradientType, delay, std::move(onComplete));
  });
}

std::shared_ptr<RenderMaterial> Quento::GradientMaterialCreator(
    const ColorGradient& gradient, GradientCreator::GradientType gradientType) {
  // Done at once on a temporary creator, without a task. The material is new at each call, and the
  // caller has to put it on an element.
  return GradientCreator(gradient, gradientType).ExecuteReturn();
}

TaskHandle Quento::FillImageUI(SceneNode* target, float duration, float delay,
                               Callback onComplete) {
  // Runs from 0 to 1, whatever the image shows now.
  return FillImageUI(target, 0.0f, 1.0f, duration, delay, std::move(onComplete));
}

TaskHandle Quento::FillImageUI(SceneNode* target, float startValue, float endValue, float duration,
                               float delay, Callback onComplete) {
  // This operation takes both ends in its constructor, so Start is enough and no startValue has to
  // be overwritten.
  return Start<UI::FillImageUI>(ComponentOf<UiImage>(target, "FillImageUI", kNotImage), startValue,
                                endValue, duration, delay, std::move(onComplete));
}

TaskHandle Quento::Interp(FloatCallback callBack, float startValue, float endValue, float duration,
                          float delay, Callback onComplete) {
  // Refused before a task exists, since the interpolated values would have nowhere to go.
  if (!callBack) return Refuse("Quento.Interp: the callBack is empty");
  // No node is tied to this tween, so whatever callBack and onComplete capture must stay valid
  // until the task has ended.
  Float::Interpolation op(startValue, endValue, duration, delay, std::move(callBack),
                          std::move(onComplete));
  return Run(op);
}

}  // namespace QuentoUtilities
