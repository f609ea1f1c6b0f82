/*
 * Loads the saved harvest bonus on the first frame and applies hits to the character's life,
 * handing a lethal hit to PlayerController before the bar is redrawn.
 */
#include "game/resources/player_data.h"

#include "game/flow/progress_keys.h"
#include "game/flow/progress_store.h"
#include "game/resources/player_controller.h"
#include "platform/scene/scene_node.h"

void PlayerData::OnFirstFrame() {
  SettingsStore* store = ProgressStore("the harvest bonus");
  additioner = store ? store->Get(ProgressKeys::kAdditioner, 0) : 0;
}

void PlayerData::TakeDamage(float damage) {
  const float previousLife = life;
  // The test is strict: with life 10, a hit of 4 leaves 6, while a hit of 10 takes the Die()
  // branch.
  if (previousLife - damage > 0.0f) {
    life = previousLife - damage;
  } else if (PlayerController* player = PlayerController::Instance()) {
    player->Die();
  }
  UiImage* bar = Use(lifeBar, "PlayerData.lifeBar");
  if (!bar) return;
  // A maxLife of 0, its default, would divide by zero, so the bar shows empty.
  bar->SetFillAmount(maxLife != 0.0f ? previousLife / maxLife : 0.0f);
  if (life == 0.0f) bar->SetFillAmount(0.0f);
}

void PlayerData::DescribeFields(FieldTableBuilder<PlayerData>& b) {
  b.Field("maxLife", &PlayerData::maxLife)
      .Field("life", &PlayerData::life)
      .Field("additioner", &PlayerData::additioner)
      .Field("lifeBar", &PlayerData::lifeBar);
}
