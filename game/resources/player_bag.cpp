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
  PlayerData* data = Use(playerData, "PlayerBag.playerData");
  if (!data) return;
  resCount = SaturatedCount(std::int64_t{resCount} + data->additioner + 1);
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
