#pragma once
// The character's life and the harvest bonus `additioner`.

#include "library/mono_singleton.h"
#include "platform/ui/ui_image.h"

class PlayerData : public MonoSingleton<PlayerData> {
 public:
  float maxLife = 0.0f;
  float life = 0.0f;
  // Harvest bonus: each bag addition adds additioner + 1 pieces.
  int additioner = 0;
  Ref<UiImage> lifeBar;

  // Loads `additioner` from the store.
  void OnFirstFrame() override;
  // Takes `damage` off the life, or makes the character die when it would reach 0. The bar
  // shows the ratio from before the hit.
  void TakeDamage(float damage);

  static void DescribeFields(FieldTableBuilder<PlayerData>& b);
};
