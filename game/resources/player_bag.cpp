#include "game/resources/player_bag.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/construction/ui_manager.h"
#include "game/resources/saturated_count.h"
#include "library/script_extensions.h"
#include "platform/core/log.h"
#include "platform/scene/class_info.h"  // instantiates the class description of the PlayerData field
#include "platform/scene/scene_node.h"

void PlayerBag::OnFirstFrame() {
  // The task belongs to this script, so `this` outlives every call it makes.
  ScriptExtensions::Invoke(
      *this,
      [this] {
        resCount = 0;
        WriteLabel("0");
      },
      0.1f);
}

void PlayerBag::AddRes() {
  AddResTimes(1);
}

void PlayerBag::AddResTimes(std::int64_t times) {
  if (times <= 0) return;
  PlayerData* data = Use(playerData, "PlayerBag.playerData");
  if (!data) return;
  // Every call adds the same signed amount, so one saturated sum is what saturating after each
  // call gives. Beyond 2^32 - 1 calls of a non-zero amount the count is saturated anyway, and
  // below it the sum fits in 64 bits.
  constexpr std::int64_t kSaturatingTimes = (std::int64_t{1} << 32) - 1;
  const std::int64_t each = std::int64_t{data->additioner} + 1;
  resCount = SaturatedCount(std::int64_t{resCount} + std::min(times, kSaturatingTimes) * each);
  UpdateResInTheBag();
}

void PlayerBag::RemoveRes() {
  resCount = SaturatedCount(std::int64_t{resCount} - 1);
  UpdateResInTheBag();
}

void PlayerBag::UpdateResInTheBag() {
  // One lookup serves the clearing and the showing, so a missing stack is reported once. One
  // pass gives the picture of a clear followed by showing the first pieces, without hiding and
  // showing again the pieces that stay; it stops at the stack's size, whatever the count.
  if (SceneNode* stack = CurrentStack()) {
    const std::size_t shown =
        resCount > 0 ? std::min(static_cast<std::size_t>(resCount), stack->ChildCount()) : 0;
    for (std::size_t i = 0; i < stack->ChildCount(); ++i) stack->Child(i)->SetActive(i < shown);
  }
  WriteLabel(std::to_string(resCount));
}

void PlayerBag::ClearBag() {
  if (SceneNode* stack = CurrentStack())
    for (const auto& piece : stack->Children()) piece->SetActive(false);
}

bool PlayerBag::IsEnought(bool isBuild) const {
  return !isBuild && resCount > 0;
}

SceneNode* PlayerBag::CurrentStack() const {
  const auto index = static_cast<std::size_t>(currentRessource);
  if (currentRessource < 0 || index >= Node().ChildCount()) {
    Log::Error("PlayerBag has no stack " + std::to_string(static_cast<int>(currentRessource)) +
               ": its node has " + std::to_string(Node().ChildCount()) + " children");
    return nullptr;
  }
  return Node().Child(index);
}

void PlayerBag::WriteLabel(const std::string& text) const {
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  if (TextLabel* label = ui->CountLabel(currentRessource)) label->text = text;
}

void PlayerBag::DescribeFields(FieldTableBuilder<PlayerBag>& b) {
  b.Field("resCount", &PlayerBag::resCount)
      .Field("playerData", &PlayerBag::playerData, kRequired)
      .Field("currentRessource", &PlayerBag::currentRessource);
}
