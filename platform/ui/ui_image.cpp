/*
 * Keeps a fill amount given to the setter within 0..1 and lists the fields a scene can set.
 */
#include "platform/ui/ui_image.h"

#include <cmath>

#include "platform/core/mathf.h"

void UiImage::SetFillAmount(float amount) {
  // NaN is tested first because comparisons with it are false, so a clamp might let it through.
  fillAmount_ = std::isnan(amount) ? 0.0f : Mathf::Clamp01(amount);
}

void UiImage::DescribeFields(FieldTableBuilder<UiImage>& b) {
  b.Field("sprite", &UiImage::sprite)
      .Field("color", &UiImage::color)
      .Field("fillAmount", &UiImage::fillAmount_)
      .Field("material", &UiImage::material);
}
