/*
 * Turns the colour keys of a gradient into shader arrays on a new material. Both paths share the
 * same helpers: each key goes through CollectGradientKey, and SetGradientProperties then hands
 * over the finished arrays in one go. GradientCreator does this in one loop and returns the
 * material, while GradientUITask collects one key per step and touches the image or sprite only in
 * its last step. The task works on its own copy of the operation, so the GradientUI that made it
 * may be gone by then.
 */
#include "library/gradient.h"

#include "platform/scene/frame_task.h"

namespace QuentoUtilities {

namespace detail {

// Takes a plain int because GradientCreator and GradientUI each declare their own GradientType;
// both are cast to this number, so the values of the two enums must stay equal to these cases.
const char* GradientShaderName(int type) {
  switch (type) {
    case 0:
      return "Velmo/Sprites/LinearAlphaGradient";
    case 1:
      return "Velmo/Sprites/LinearGradient";
    case 2:
      return "Velmo/Sprites/RadialAlphaGradient";
    default:
      return "";
  }
}

float GradientAnchor(int i, int n) {
  // One key has no spread to divide: it sits at the start.
  if (n <= 1) return 0.0f;
  // At least 2 keys here: 5 keys give 0, 0.25, 0.5, 0.75 and 1.
  return static_cast<float>(i) / static_cast<float>(n - 1);
}

void SetGradientProperties(RenderMaterial& mat, std::vector<Color> colors,
                           std::vector<float> colorAnchors, const std::array<float, 5>& alphas,
                           const std::array<float, 5>& alphaAnchors) {
  // Read before colors is moved from; afterwards its size could no longer be relied on.
  const int colorCount = static_cast<int>(colors.size());
  mat.SetColorArray("_Colors", std::move(colors));
  mat.SetFloatArray("_ColorAnchors", std::move(colorAnchors));
  mat.SetFloatArray("_Alphas", std::vector<float>(alphas.begin(), alphas.end()));
  mat.SetFloatArray("_AlphaAnchors", std::vector<float>(alphaAnchors.begin(), alphaAnchors.end()));
  mat.SetInt("_ColorCount", colorCount);
  mat.SetInt("_AlphaCount", static_cast<int>(alphas.size()));
}

// The index is used unchecked, so i must lie in 0..N-1. Callers go up from 0, which keeps entry i
// of both arrays on key i.
void CollectGradientKey(const ColorGradient& gradient, int i, std::vector<Color>& colors,
                        std::vector<float>& colorAnchors) {
  colors.push_back(gradient.colorKeys[static_cast<std::size_t>(i)].color);
  colorAnchors.push_back(GradientAnchor(i, static_cast<int>(gradient.colorKeys.size())));
}

// The two arrays pair up by index, and _AlphaCount is taken from the alphas alone, so both must
// keep the same length.
constexpr std::array<float, 5> kAlphaAnchors{0.0f, 0.3f, 0.5f, 0.7f, 1.0f};
constexpr std::array<float, 5> kAlphas{1.0f, 1.0f, 1.0f, 1.0f, 1.0f};

// Waits one frame, then ends.
class OneFrameTask final : public SteppedTask {
 public:
  // The first call sets the flag and asks for the next frame; the second finds it set and ends.
  TaskWait Step() override {
    if (waited_) return TaskWait::Finish();
    waited_ = true;
    return TaskWait::Next();
  }

 private:
  bool waited_ = false;
};

}  // namespace detail

GradientCreator::GradientCreator(ColorGradient _gradient, GradientType gradientType)
    : gradient(std::move(_gradient)),
      shader(ShaderRef::Find(detail::GradientShaderName(static_cast<int>(gradientType)))),
      alphaAnchors(detail::kAlphaAnchors),
      alphas(detail::kAlphas) {}

std::shared_ptr<RenderMaterial> GradientCreator::ExecuteReturn() const {
  std::vector<Color> colors;
  std::vector<float> anchors;
  auto mat = std::make_shared<RenderMaterial>(shader);
  // A gradient without keys skips the loop and yields empty arrays with a _ColorCount of 0.
  const int n = static_cast<int>(gradient.colorKeys.size());
  for (int i = 0; i < n; ++i) detail::CollectGradientKey(gradient, i, colors, anchors);
  detail::SetGradientProperties(*mat, std::move(colors), std::move(anchors), alphas, alphaAnchors);
  return mat;
}

std::unique_ptr<SteppedTask> GradientCreator::Execute() {
  return std::make_unique<detail::OneFrameTask>();
}

namespace UI {

GradientUI::GradientUI(UiImage& _target, ColorGradient _gradient, GradientType gradientType,
                       float _delay, Callback _onComplete)
    : GradientUI(&_target, {}, std::move(_gradient), gradientType, _delay, std::move(_onComplete)) {
}

// With target left empty, the task's image test fails and it goes on to the sprite.
GradientUI::GradientUI(WorldSprite& _target, ColorGradient _gradient, GradientType gradientType,
                       float _delay, Callback _onComplete)
    : GradientUI({}, &_target, std::move(_gradient), gradientType, _delay, std::move(_onComplete)) {
}

GradientUI::GradientUI(Ref<UiImage> _target, Ref<WorldSprite> _target2, ColorGradient _gradient,
                       GradientType gradientType, float _delay, Callback _onComplete)
    : OnComplete(std::move(_onComplete)),
      target(_target),
      target2(_target2),
      gradient(std::move(_gradient)),
      shader(ShaderRef::Find(detail::GradientShaderName(static_cast<int>(gradientType)))),
      alphaAnchors(detail::kAlphaAnchors),
      alphas(detail::kAlphas),
      delay(_delay) {}

// With no delay and 3 keys, steps 1 to 3 collect keys 0 to 2, and step 4 sets the properties and
// assigns the material. A gradient without keys gets there in its first collecting step.
class GradientUITask final : public SteppedTask {
 public:
  explicit GradientUITask(const GradientUI& op) : op_(op) {}

  TaskWait Step() override {
    if (stage_ == Stage::Begin) {
      // Set before the wait, so the resumed step does not wait a second time.
      stage_ = Stage::Collect;
      if (op_.delay > 0.0f) return TaskWait::For(op_.delay);
    } else if (mat_) {
      ++z_;  // resumed after a collected colour
    }
    if (!mat_) {
      colors_.clear();
      colorAnchors_.clear();
      mat_ = std::make_shared<RenderMaterial>(op_.shader);
      z_ = 0;
    }
    const int n = static_cast<int>(op_.gradient.colorKeys.size());
    if (z_ < n) {
      detail::CollectGradientKey(op_.gradient, z_, colors_, colorAnchors_);
      return TaskWait::Next();
    }
    // Every path from here on finishes the task, so the arrays can be moved out.
    detail::SetGradientProperties(*mat_, std::move(colors_), std::move(colorAnchors_), op_.alphas,
                                  op_.alphaAnchors);
    if (UiImage* image = op_.target.Get()) {
      image->material = MaterialRef(mat_, "");
    } else if (WorldSprite* sprite = op_.target2.Get()) {
      sprite->material = MaterialRef(mat_, "");
    } else {
      return TaskWait::Finish();  // the element is gone: no material, no callback
    }
    // Runs after the assignment, so the callback already finds the new material in place.
    if (op_.OnComplete) op_.OnComplete();
    return TaskWait::Finish();
  }

 private:
  enum class Stage : unsigned char { Begin, Collect };
  GradientUI op_;
  std::vector<Color> colors_;
  std::vector<float> colorAnchors_;
  // Null until collecting starts. Step takes a non-null value to mean that a key was just
  // collected, so creating it before the delay would skip key 0.
  std::shared_ptr<RenderMaterial> mat_;
  int z_ = 0;
  Stage stage_ = Stage::Begin;
};

std::unique_ptr<SteppedTask> GradientUI::Execute() {
  return std::make_unique<GradientUITask>(*this);
}

}  // namespace UI
}  // namespace QuentoUtilities
