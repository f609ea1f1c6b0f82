/*
 * Blends a light's colour, intensity and range through lists of values, all with the same two
 * templates. OnFirstFrame finds the Light and lets StartChannel check each enabled list and load
 * its first pair; a channel that fails has its modify flag cleared, so OnFrame passes it over.
 * Each frame StepChannel writes the blend of the current pair and counts the channel's own time
 * down, and once that has run out the channel's Set method loads the next pair.
 */
#include "library/light_parameter.h"

#include <string>

#include "library/value_lerp.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/scene/scene_node.h"

namespace {

// With 3 entries and index 2, a becomes list[2], index wraps to 0 and b becomes list[0]. The list
// must not be empty, as the first read is unchecked.
template <class T>
void Advance(const std::vector<T>& list, int& index, T& a, T& b) {
  a = list[static_cast<std::size_t>(index)];
  index = index + 1 == static_cast<int>(list.size()) ? 0 : index + 1;
  b = list[static_cast<std::size_t>(index)];
}

}  // namespace

void LightParameter::SetColor() {
  Advance(colors, colorIndex, colorA, colorB);
}
void LightParameter::SetIntensity() {
  Advance(intensities, intensityIndex, intensityA, intensityB);
}
void LightParameter::SetRange() {
  Advance(ranges, rangeIndex, rangeA, rangeB);
}

template <class T>
bool LightParameter::StartChannel(std::vector<T>& list, T& lightValue, float& countTime, float time,
                                  void (LightParameter::*advance)(), const char* one,
                                  const char* none) {
  countTime = time;
  const std::size_t n = list.size();
  const char* message = nullptr;
  // The light's own value counts as an entry, so an empty list still leaves just one value, hence
  // the message `one`. Otherwise it goes in front, and a list of 2 becomes 3.
  if (selectedIsFirst) {
    if (n == 0)
      message = one;
    else
      list.insert(list.begin(), lightValue);
  } else if (n == 1) {
    message = one;
  } else if (n == 0) {
    message = none;
  } else {
    // The light jumps to entry 0 at once, which is also A of the first blend.
    lightValue = list[0];
  }
  if (message) {
    Log::Error("Lampe (" + Node().Name() + message);
    return false;
  }
  (this->*advance)();
  return true;
}

template <class T>
void LightParameter::StepChannel(T& lightValue, const T& a, const T& b, float& countTime,
                                 float time, float dt, void (LightParameter::*advance)()) {
  // A time of 0 or less has no blend to divide: it shows the end value.
  const float t = time > 0.0f ? Mathf::Clamp01(countTime / time) : 0.0f;
  // The time counts down, so the ends are swapped: with time 2 and countTime 0.5, t is 0.25, which
  // gives a quarter of a and three quarters of b.
  lightValue = QuentoUtilities::detail::Lerp(b, a, t);
  // The next pair is loaded only after a frame has shown b in full. Overshot time is dropped, and
  // a time of 0 or less moves on one entry every frame.
  if (countTime > 0.0f) {
    countTime -= dt;
  } else {
    (this->*advance)();
    countTime = time;
  }
}

void LightParameter::OnFirstFrame() {
  lightComponent = Node().GetComponent<Light>();
  Light* light = lightComponent.Get();
  if (!light) {
    Log::Error("LightParameter on \"" + Node().Name() + "\" needs a Light on its node");
    modifyColor = modifyIntensity = modifyRange = false;
    return;
  }
  if (modifyColor) {
    colorIndex = 0;
    modifyColor =
        StartChannel(colors, light->color, countTimeColor, timeColor, &LightParameter::SetColor,
                     ") : Une seule couleur est sélectionnée", ") : Aucune couleur sélectionnée");
  }
  if (modifyIntensity)
    modifyIntensity =
        StartChannel(intensities, light->intensity, countTimeIntensity, timeIntensity,
                     &LightParameter::SetIntensity, ") : Une seule intensité est sélectionnée",
                     ") : Aucune intensité sélectionnée");
  if (modifyRange)
    modifyRange =
        StartChannel(ranges, light->range, countTimeRange, timeRange, &LightParameter::SetRange,
                     ") : Une seule range est sélectionnée", ") : Aucune range sélectionnée");
}

void LightParameter::OnFrame() {
  Light* light = lightComponent.Get();
  // Without its light the script does nothing, and the countdowns stand still.
  if (!light) return;
  const float dt = Time::FrameTime();
  if (modifyColor)
    StepChannel(light->color, colorA, colorB, countTimeColor, timeColor, dt,
                &LightParameter::SetColor);
  if (modifyIntensity)
    StepChannel(light->intensity, intensityA, intensityB, countTimeIntensity, timeIntensity, dt,
                &LightParameter::SetIntensity);
  if (modifyRange)
    StepChannel(light->range, rangeA, rangeB, countTimeRange, timeRange, dt,
                &LightParameter::SetRange);
}

void LightParameter::DescribeFields(FieldTableBuilder<LightParameter>& b) {
  // The running state is left out: OnFirstFrame sets up the countdowns and pairs.
  b.Field("selectedIsFirst", &LightParameter::selectedIsFirst)
      .Field("modifyColor", &LightParameter::modifyColor)
      .Field("colors", &LightParameter::colors)
      .Field("timeColor", &LightParameter::timeColor)
      .Field("modifyIntensity", &LightParameter::modifyIntensity)
      .Field("intensities", &LightParameter::intensities)
      .Field("timeIntensity", &LightParameter::timeIntensity)
      .Field("modifyRange", &LightParameter::modifyRange)
      .Field("ranges", &LightParameter::ranges)
      .Field("timeRange", &LightParameter::timeRange);
}
