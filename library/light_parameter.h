#pragma once
// Cycles the light on its own node: colour, intensity and range can each blend through a list of
// values, one blend per fixed time, wrapping from the last entry to the first. A channel needs two
// values; with selectedIsFirst the light's own value at start is the first of them.

#include <vector>

#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/scene/field_table.h"
#include "platform/scene/script.h"
#include "platform/ui/light.h"

class LightParameter : public Script {
 public:
  // Advance one channel to its next blend: A = entry[index], index = (index + 1) mod n,
  // B = entry[index].
  void SetColor();
  void SetIntensity();
  void SetRange();

  void OnFirstFrame() override;
  void OnFrame() override;

  static void DescribeFields(FieldTableBuilder<LightParameter>& b);

 private:
  // Starts one channel on the light's value `lightValue`; false (with the error) when its list
  // has too few entries.
  template <class T>
  bool StartChannel(std::vector<T>& list, T& lightValue, float& countTime, float time,
                    void (LightParameter::*advance)(), const char* one, const char* none);
  // One frame of one channel: shows B + (A - B) * countTime / time, then counts down or advances.
  template <class T>
  void StepChannel(T& lightValue, const T& a, const T& b, float& countTime, float time, float dt,
                   void (LightParameter::*advance)());

  bool selectedIsFirst = false;
  bool modifyColor = false;
  std::vector<Color> colors;
  float timeColor = 1.0f;
  bool modifyIntensity = false;
  std::vector<float> intensities;
  float timeIntensity = 1.0f;
  bool modifyRange = false;
  std::vector<float> ranges;
  float timeRange = 1.0f;

  float countTimeColor = 0.0f;
  float countTimeIntensity = 0.0f;
  float countTimeRange = 0.0f;
  Color colorA, colorB;
  float intensityA = 0.0f, intensityB = 0.0f;
  float rangeA = 0.0f, rangeB = 0.0f;
  int colorIndex = 0;
  int intensityIndex = 0;
  int rangeIndex = 0;
  Ref<Light> lightComponent;
};
