/*
 * Collects resources for a bridge and shows the progress on its bricks. AddRessource counts one
 * unit, repaints the bricks through UpdateVisualEffect and updates the label with what is still
 * missing. Once nothing is missing it hides the label's panel, marks the bridge as built and
 * starts UnlockBridge, a task that lights the remaining bricks over time. Painting relies on the
 * child nodes found in OnFirstFrame and on the RessourceManager's colours.
 */
#include "game/construction/bridge.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "game/resources/saturated_count.h"
#include "library/quento.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/class_info.h"  // instantiates the class description of the label fields
#include "platform/scene/scene_node.h"
#include "platform/ui/mesh_renderer.h"

namespace {
constexpr const char* kBricksName = "Bloc of ressources";
constexpr const char* kBlockName = "Blok";

// The direct child `name` of the bridge's node, or nullptr with one error.
SceneNode* FindPart(const SceneNode& bridge, const char* name) {
  SceneNode* part = bridge.FindChild(name);
  if (!part) Log::Error("Bridge " + bridge.Name() + " has no child \"" + name + "\"");
  return part;
}
}  // namespace

void Bridge::OnFirstFrame() {
  bricks = FindPart(Node(), kBricksName);
  block = FindPart(Node(), kBlockName);
  nbOfSoldier = Random::Range(1, 5);
  if (TextLabel* label = Use(textSoldierCount, "Bridge.textSoldierCount"))
    label->text = std::to_string(nbOfSoldier);
}

void Bridge::AddRessource() {
  // The sum is taken in 64 bits, so adding 1 to the largest int cannot overflow before
  // SaturatedCount receives it.
  ressourceStocked = SaturatedCount(std::int64_t{ressourceStocked} + 1);
  UpdateVisualEffect();
  // Also in 64 bits. With 10 needed and the fourth unit just stocked, 6 are missing and the label
  // says so.
  const std::int64_t missing = std::int64_t{ressourceNeeded} - ressourceStocked;
  if (missing > 0) {
    if (TextLabel* label = Use(textRessourceNeeded, "Bridge.textRessourceNeeded"))
      label->text = std::to_string(missing);
    return;
  }
  HideLabelPanel();
  isBuild = true;
  StartTask(UnlockBridge());
}

// Clears every brick first, then lights the leading ones, so the look depends only on the present
// stock and not on what was painted before.
void Bridge::UpdateVisualEffect() {
  ClearBridge();
  const std::size_t count = BrickCount();
  // The sign is tested before the cast, which would turn a negative stock into a huge count. With
  // 12 bricks, a stock of 4 lights 4 and a stock of 20 lights 12.
  const std::size_t lit =
      ressourceStocked > 0 ? std::min(static_cast<std::size_t>(ressourceStocked), count) : 0;
  if (lit == 0) return;
  const MaterialRef* look = LitMaterial();
  if (!look) return;
  for (std::size_t i = 0; i < lit; ++i) Paint(i, *look);
}

void Bridge::ClearBridge() {
  for (std::size_t i = 0; i < BrickCount(); ++i) Paint(i, matTransparent);
}

FrameTask Bridge::UnlockBridge() {
  // The task belongs to this script, so `this` lives as long as it runs; the bricks are looked
  // up again after every wait.
  if (SceneNode* blockNode = block.Get()) blockNode->SetActive(false);
  // Resolved at the first brick to light: a missing entry is one error, not one per brick; the
  // rest then stays transparent and the bounce follows at once.
  std::optional<MaterialRef> look;
  // Begins after the bricks UpdateVisualEffect has already lit: with 10 stocked and 12 bricks, it
  // paints indices 10 and 11.
  for (std::size_t i = ressourceStocked > 0 ? static_cast<std::size_t>(ressourceStocked) : 0;
       i < BrickCount(); ++i) {
    co_await WaitSeconds{0.0001f};
    if (!look) {
      const MaterialRef* lit = LitMaterial();
      if (!lit) break;
      // Copied, because a pointer into the manager's list might not survive the next wait.
      look = *lit;
    }
    // The loop's own test ran before the wait, and the bricks may have changed since.
    if (i < BrickCount()) Paint(i, *look);
  }
  SceneNode& node = Node();
  // The peak is relative to the node's own scale: a scale of 2 bounces to 2.2.
  QuentoUtilities::Quento::Bounce(&node, node.LocalScale() * 1.1f, 0.3f, 0.2f);
}

void Bridge::DescribeFields(FieldTableBuilder<Bridge>& b) {
  b.Field("ressourceNeeded", &Bridge::ressourceNeeded)
      .Field("ressourceStocked", &Bridge::ressourceStocked)
      .Field("nbOfSoldier", &Bridge::nbOfSoldier)
      .Field("ressourceTypeNeeded", &Bridge::ressourceTypeNeeded)
      .Field("isBuild", &Bridge::isBuild)
      .Field("matTransparent", &Bridge::matTransparent)
      .Field("textRessourceNeeded", &Bridge::textRessourceNeeded)
      .Field("textSoldierCount", &Bridge::textSoldierCount);
}

// Answers 0 when the bricks' node is missing or gone, which keeps the painting loops from reaching
// Paint.
std::size_t Bridge::BrickCount() const {
  const SceneNode* node = bricks.Get();
  return node ? node->ChildCount() : 0;
}

// The index must be below BrickCount at the time of the call, since the bricks' node is used here
// without a check.
void Bridge::Paint(std::size_t index, const MaterialRef& look) const {
  SceneNode* brick = bricks.Get()->Child(index);
  if (MeshRenderer* renderer = brick->GetComponent<MeshRenderer>())
    renderer->sharedMaterial = look;
  else
    Log::Error("Bridge " + Node().Name() + ": brick " + std::to_string(index) + " (" +
               brick->Name() + ") has no MeshRenderer");
}

// Gives a pointer into the manager's own list, meant for use at once; nullptr means there is no
// manager or no such entry.
const MaterialRef* Bridge::LitMaterial() const {
  const RessourceManager* manager = RessourceManager::Instance();
  if (!manager) return nullptr;
  const auto index = static_cast<std::size_t>(ressourceTypeNeeded);
  // Both ends are checked: with 4 colours, 0 to 3 pass, while -1 and 4 are reported.
  if (ressourceTypeNeeded < 0 || index >= manager->ressourcesColor.size()) {
    Log::Error("RessourceManager.ressourcesColor has no entry " +
               std::to_string(static_cast<int>(ressourceTypeNeeded)));
    return nullptr;
  }
  return &manager->ressourcesColor[index];
}

void Bridge::HideLabelPanel() const {
  TextLabel* label = Use(textRessourceNeeded, "Bridge.textRessourceNeeded");
  if (!label) return;
  SceneNode* parent = label->Node().Parent();
  // The label sits inside a panel two levels up; switching that node off takes the label with it.
  SceneNode* panel = parent ? parent->Parent() : nullptr;
  if (!panel) {
    Log::Error("Bridge.textRessourceNeeded has no node two levels above it to hide");
    return;
  }
  panel->SetActive(false);
}
