#pragma once
// The vibration on/off toggle of the settings screen. The setting is the store key "Vib"
// (1 = off); the button shows IphoneVib while vibration is on and IphoneNotVib while it is off.

#include "platform/scene/script.h"
#include "platform/ui/sprite.h"
#include "platform/ui/ui_image.h"

class TogVib : public Script {
 public:
  SpriteRef IphoneVib;
  SpriteRef IphoneNotVib;
  Ref<UiImage> IphoneImg;

  // Shows the stored setting and applies it to the haptics flag.
  void OnFirstFrame() override;
  // Bound to the button: switches the setting; switching on gives one warning pulse.
  void Vibration();

  static void DescribeFields(FieldTableBuilder<TogVib>& b);
};
