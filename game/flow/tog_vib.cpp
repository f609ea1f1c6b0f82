/*
 * Keeps the button sprite, the stored setting and the haptics flag in agreement. The first frame
 * copies the stored value to the other two; each later press reads the store again and flips all
 * three, so no copy of the state is held here. Both paths change nothing until store and image are
 * found.
 */
#include "game/flow/tog_vib.h"

#include "game/flow/progress_keys.h"
#include "game/flow/progress_store.h"
#include "platform/core/log.h"
#include "platform/scene/class_info.h"  // instantiates the class description of the UiImage field
#include "platform/scene/scene_node.h"
#include "platform/services/haptic_feedback.h"

void TogVib::OnFirstFrame() {
  SettingsStore* store = ProgressStore("the vibration setting");
  if (!store) return;
  UiImage* image = Use(IphoneImg, "TogVib.IphoneImg");
  if (!image) return;
  // A key not yet stored falls back to 0, so vibration starts on.
  const bool off = store->Get(ProgressKeys::kVib, 0) != 0;
  image->sprite = off ? IphoneNotVib : IphoneVib;
  HapticFeedback::SetHapticsActive(!off);
}

void TogVib::Vibration() {
  SettingsStore* store = ProgressStore("the vibration setting");
  if (!store) return;
  UiImage* image = Use(IphoneImg, "TogVib.IphoneImg");
  if (!image) return;
  if (store->Get(ProgressKeys::kVib, 0) != 0) {
    image->sprite = IphoneVib;
    store->Set(ProgressKeys::kVib, 0);
    HapticFeedback::SetHapticsActive(true);
    // Requested only once haptics are active again.
    HapticFeedback::Warning();
  } else {
    image->sprite = IphoneNotVib;
    HapticFeedback::SetHapticsActive(false);
    store->Set(ProgressKeys::kVib, 1);
  }
}

void TogVib::DescribeFields(FieldTableBuilder<TogVib>& b) {
  b.Field("IphoneVib", &TogVib::IphoneVib)
      .Field("IphoneNotVib", &TogVib::IphoneNotVib)
      .Field("IphoneImg", &TogVib::IphoneImg, kRequired)
      .Operation("Vibration", &TogVib::Vibration);
}
