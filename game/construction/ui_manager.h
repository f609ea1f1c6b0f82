#pragma once
// The screen overlay: the HUD's resource counters, the floating "+" text of every pick-up and the
// four market panels with their purchases. Each purchase pays from the persistent inventory,
// which addresses its items by position (0 BROKEN_BRICK, 1 BRICK, 2 IRON_ORE, 3 IRON), and is
// done whole inside the call, so it is stored whole with its frame. The panels' buttons call
// the purchases (bindable operations): BuyBricks, BuyIron, BuyPortalIronOre (with the portal's
// node) and BuyBonusHarvest.

#include <cstddef>
#include <vector>

#include "game/resources/player_data.h"
#include "game/resources/ressource_manager.h"
#include "library/mono_singleton.h"
#include "platform/scene/node_template.h"
#include "platform/ui/text_label.h"

class PlayerInventory;

class UIManager : public MonoSingleton<UIManager> {
 public:
  static constexpr int kExecutionOrder = -45;

  // The HUD canvas; parent of the floating texts.
  Ref<SceneNode> canvas;
  // HUD counters, indexed by resource type number.
  std::vector<Ref<TextLabel>> textRessourcesCount;
  // The floating text: a node with a TextLabel.
  TemplateRef templateTextLogEarn;
  // Source of the harvest bonus the floating text shows.
  Ref<PlayerData> playerData;
  // The market panels.
  Ref<SceneNode> uiMarketBricks;
  Ref<SceneNode> uiMarketIronOre;
  Ref<SceneNode> uiMarketPortal;
  Ref<SceneNode> uiMarketCastle;
  // How many bricks, and how much iron, a purchase would give.
  Ref<TextLabel> marketBrickAmount;
  Ref<TextLabel> marketIronOreAmount;
  // On the castle market: "+" and the bonus level now, and after the purchase.
  Ref<TextLabel> textAdditionerActual;
  Ref<TextLabel> textAdditionerNext;

  void Init() override {}

  // The count label of `type`, or nullptr with one error when the HUD has no entry for it or
  // the entry's label is gone.
  TextLabel* CountLabel(RessourceType type) const;

  // The floating reward text: a new text under the canvas reading "+" and the harvest bonus + 1,
  // at a random local x and y in [-300, 300), bounced in, and shrunk away and hidden 0.5 s later
  // (it stays under the canvas).
  void DisplayEarn();

  // Brick market: shows how many bricks the broken bricks buy (five each).
  void ShowMarketBrickUI();
  void HideMarketBrickUI();
  // Iron-ore market: the same for iron from iron ore.
  void ShowMarketIronOreUI();
  void HideMarketIronOreUI();
  // Portal market.
  void ShowPortalMarket();
  void HidePortalMarket();
  // Castle market: shows the bonus level now and after a purchase.
  void ShowMarketCastle();
  void HideMarketCastle();

  // Turns every five broken bricks into a brick; nothing with fewer than five.
  void BuyBricks();
  // Turns every five iron-ore units into an iron; nothing with fewer than five.
  void BuyIron();
  // For 150 bricks: unlocks the iron-ore portal for good and sets out on the trip through it.
  void BuyPortalIronOre(SceneNode& portal);
  // For 50 iron: one more step of the harvest bonus, for good.
  void BuyBonusHarvest();

  static void DescribeFields(FieldTableBuilder<UIManager>& b);

 private:
  void ShowMarket(const Ref<SceneNode>& panel, const char* panelField, const Ref<TextLabel>& amount,
                  const char* amountField, std::size_t paidFrom);
  // The conversion of five units at `paidFrom` into one at `gainedAt`, as many as affordable.
  void Convert(std::size_t paidFrom, std::size_t gainedAt, void (UIManager::*hide)());
};
