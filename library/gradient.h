#pragma once
// Gradient materials: a ColorGradient turned into a material of one of the three gradient
// shaders, built at once (GradientCreator) or one colour per frame and then put on an image or
// a world sprite (UI::GradientUI).
//
// The material receives, in this order: "_Colors" (the key colours), "_ColorAnchors" (i/(N-1)
// for key i of N, whatever the key times), "_Alphas" (five times 1), "_AlphaAnchors" (0, 0.3,
// 0.5, 0.7, 1), "_ColorCount" (N) and "_AlphaCount" (5). The gradient's own alpha keys and key
// times are not used.

#include <array>
#include <memory>
#include <vector>

#include "library/quento_operation.h"
#include "platform/core/object.h"
#include "platform/ui/color_gradient.h"
#include "platform/ui/render_material.h"
#include "platform/ui/shader.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/world_sprite.h"

namespace QuentoUtilities {

namespace detail {
// Shader name of a gradient type number; empty outside 0..2.
const char* GradientShaderName(int type);
// Anchor of key i of n: i / (n - 1); 0 for a single key.
float GradientAnchor(int i, int n);
// Appends the colour of key i of `gradient` and its anchor.
void CollectGradientKey(const ColorGradient& gradient, int i, std::vector<Color>& colors,
                        std::vector<float>& colorAnchors);
// Sets the six gradient properties on `mat`, in their order.
void SetGradientProperties(RenderMaterial& mat, std::vector<Color> colors,
                           std::vector<float> colorAnchors, const std::array<float, 5>& alphas,
                           const std::array<float, 5>& alphaAnchors);
}  // namespace detail

// Builds a gradient material at once.
class GradientCreator final : public IQuentoOperation {
 public:
  enum class GradientType { LinearAlpha = 0, Linear = 1, RadialAlpha = 2 };

  GradientCreator(ColorGradient _gradient, GradientType gradientType);
  // A new material of the type's shader with the six gradient properties.
  std::shared_ptr<RenderMaterial> ExecuteReturn() const;
  // A task that waits one frame and ends without doing anything.
  std::unique_ptr<SteppedTask> Execute() override;

 private:
  ColorGradient gradient;
  ShaderRef shader;
  std::array<float, 5> alphaAnchors;
  std::array<float, 5> alphas;
};

namespace UI {

class GradientUITask;

// Builds a gradient material one colour key per frame after the delay, then puts it on the
// image or sprite and calls OnComplete.
class GradientUI final : public IQuentoOperation {
 public:
  enum class GradientType { LinearAlpha = 0, Linear = 1, RadialAlpha = 2 };

  GradientUI(UiImage& _target, ColorGradient _gradient, GradientType gradientType, float _delay,
             Callback _onComplete = {});
  GradientUI(WorldSprite& _target, ColorGradient _gradient, GradientType gradientType, float _delay,
             Callback _onComplete = {});
  std::unique_ptr<SteppedTask> Execute() override;

 private:
  friend class GradientUITask;
  // Stores the element in the one field of its kind; the other stays empty.
  GradientUI(Ref<UiImage> _target, Ref<WorldSprite> _target2, ColorGradient _gradient,
             GradientType gradientType, float _delay, Callback _onComplete);

  StoredCallback OnComplete;
  Ref<UiImage> target;
  Ref<WorldSprite> target2;
  ColorGradient gradient;
  ShaderRef shader;
  std::array<float, 5> alphaAnchors;
  std::array<float, 5> alphas;
  float delay;
};

}  // namespace UI
}  // namespace QuentoUtilities
