/*
 * Runs the market panels, the purchases made in them and the floating text of a harvest. A panel
 * is filled when it opens, from the inventory or the stored bonus, and is not refreshed while it
 * stays open. A purchase checks the price, changes the inventory, stores it through UpdateUIText
 * and closes its panel. The helpers Inventory and Pay guard the fixed positions, so the code after
 * them can index the four entries directly.
 */
#include "game/construction/ui_manager.h"

#include <cstdint>
#include <string>

#include "game/construction/portal_iron.h"
#include "game/flow/progress_keys.h"
#include "game/flow/progress_store.h"
#include "game/resources/player_controller.h"
#include "game/resources/player_inventory.h"
#include "game/resources/saturated_count.h"
#include "library/quento.h"
#include "library/script_extensions.h"
#include "library/transform_extensions.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/scene_node.h"
#include "platform/services/haptic_feedback.h"

using QuentoUtilities::Quento;

namespace {

// Inventory positions.
constexpr std::size_t kBrokenBrickAt = 0, kBrickAt = 1, kIronOreAt = 2, kIronAt = 3;
constexpr int kUnitPrice = 5;      // units of the raw resource per unit bought
constexpr int kPortalPrice = 150;  // bricks
constexpr int kBonusPrice = 50;    // iron
// The floating text lands at a local x and y in [-kEarnSpread, kEarnSpread).
constexpr int kEarnSpread = 300;

// "+" followed by `value`, saturated to the int range.
std::string Plus(std::int64_t value) {
  return "+" + std::to_string(SaturatedCount(value));
}

// `quantity` / 5 rounded down (towards minus infinity, for a count the store made negative).
std::int64_t UnitsOf(int quantity) {
  // Widened so that negating the smallest int cannot overflow. Plain division rounds towards zero,
  // hence the second form: 7 gives 1, while -7 gives -((7 + 4) / 5) = -2.
  const std::int64_t q = quantity;
  return q >= 0 ? q / kUnitPrice : -((-q + kUnitPrice - 1) / kUnitPrice);
}

// The inventory, or nullptr with one error when there is none or it does not hold its four
// entries yet (they come with its first frame).
PlayerInventory* Inventory() {
  PlayerInventory* inventory = PlayerInventory::Instance();
  // Positions 0 to 3 are indexed without a further check by the callers, so a shorter list has to
  // be refused here.
  if (inventory && inventory->ressourceItems.size() < 4) {
    Log::Error("PlayerInventory.ressourceItems holds " +
               std::to_string(inventory->ressourceItems.size()) + " entries, not 4");
    return nullptr;
  }
  return inventory;
}

// Pays `price` from inventory position `at` and stores the inventory; false, with nothing paid,
// when the position holds less (or there is no inventory to pay from).
bool Pay(std::size_t at, int price) {
  PlayerInventory* inventory = Inventory();
  if (!inventory) return false;
  RessourceItem& item = inventory->ressourceItems[at];
  // The exact price is enough: 150 bricks pay for the portal and leave 0, while 149 are refused.
  if (item.quantity < price) return false;
  item.quantity = SaturatedCount(std::int64_t{item.quantity} - price);
  inventory->UpdateUIText(true);
  return true;
}

// The stored harvest bonus (0 without a store).
int StoredAdditioner() {
  SettingsStore* store = ProgressStore("the harvest bonus");
  return store ? store->Get(ProgressKeys::kAdditioner, 0) : 0;
}

void Show(const Ref<SceneNode>& panel, const char* field, bool shown) {
  if (SceneNode* node = Use(panel, field)) node->SetActive(shown);
}

}  // namespace

TextLabel* UIManager::CountLabel(RessourceType type) const {
  const auto index = static_cast<std::size_t>(type);
  // The sign is tested on `type` itself, since the cast has already turned a negative number into
  // a huge index.
  if (type < 0 || index >= textRessourcesCount.size()) {
    Log::Error("UIManager.textRessourcesCount has no entry " +
               std::to_string(static_cast<int>(type)));
    return nullptr;
  }
  TextLabel* label = textRessourcesCount[index].Get();
  // The entry exists but refers to nothing, which is a different error from a list that is too
  // short.
  if (!label)
    LogEmptyReference(("UIManager.textRessourcesCount[" + std::to_string(index) + "]").c_str());
  return label;
}

void UIManager::DisplayEarn() {
  SceneNode* text = Instantiate(templateTextLogEarn, Vec3::Zero(), "UIManager.templateTextLogEarn");
  if (!text) return;
  const PlayerData* data = Use(playerData, "UIManager.playerData");
  if (!data) return;
  // The bonus comes on top of a base of one, so a bonus of 0 shows "+1".
  if (TextLabel* label = text->GetComponent<TextLabel>())
    label->text = Plus(std::int64_t{data->additioner} + 1);
  else
    Log::Error("UIManager.templateTextLogEarn: \"" + text->Name() + "\" has no TextLabel");
  SceneNode* parent = Use(canvas, "UIManager.canvas");
  if (!parent) return;
  // The text was created at the world origin without a parent. The local x and y are set after
  // this step because they are measured from the canvas.
  text->SetParent(parent, /*keepWorld=*/true);
  TransformExtensions::setPosLocX(*text,
                                  static_cast<float>(Random::Range(-kEarnSpread, kEarnSpread)));
  TransformExtensions::setPosLocY(*text,
                                  static_cast<float>(Random::Range(-kEarnSpread, kEarnSpread)));
  Quento::Bounce(text, Vec3(1.2f, 1.2f, 1.2f), 0.2f, 0.1f, 0.0f, {});
  // The bounce takes 0.2 s and 0.1 s, so it is over when the shrinking starts at 0.5 s. The lambda
  // holds a Ref and not the raw pointer, because the node may be gone by then.
  ScriptExtensions::Invoke(
      *this,
      [shown = Ref<SceneNode>(text)] { Quento::ScaleTo0(shown.Get(), 0.2f, 0.0f, true, {}); },
      0.5f);
}

void UIManager::ShowMarket(const Ref<SceneNode>& panel, const char* panelField,
                           const Ref<TextLabel>& amount, const char* amountField,
                           std::size_t paidFrom) {
  SceneNode* node = Use(panel, panelField);
  if (!node) return;
  // The panel opens before the amount is known, so a missing inventory or label leaves it open
  // with its old text.
  node->SetActive(true);
  const PlayerInventory* inventory = Inventory();
  TextLabel* label = Use(amount, amountField);
  // Tested together after both lookups, so that both problems are reported in one call.
  if (!inventory || !label) return;
  // Shows what a purchase would yield now: 23 units give "4".
  label->text =
      std::to_string(SaturatedCount(UnitsOf(inventory->ressourceItems[paidFrom].quantity)));
}

void UIManager::ShowMarketBrickUI() {
  // The position has to match the one BuyBricks pays from, or the amount shown would not be the
  // amount bought.
  ShowMarket(uiMarketBricks, "UIManager.uiMarketBricks", marketBrickAmount,
             "UIManager.marketBrickAmount", kBrokenBrickAt);
}

void UIManager::HideMarketBrickUI() {
  Show(uiMarketBricks, "UIManager.uiMarketBricks", false);
}

void UIManager::ShowMarketIronOreUI() {
  // The same pairing holds with BuyIron.
  ShowMarket(uiMarketIronOre, "UIManager.uiMarketIronOre", marketIronOreAmount,
             "UIManager.marketIronOreAmount", kIronOreAt);
}

void UIManager::HideMarketIronOreUI() {
  Show(uiMarketIronOre, "UIManager.uiMarketIronOre", false);
}

void UIManager::ShowPortalMarket() {
  Show(uiMarketPortal, "UIManager.uiMarketPortal", true);
}

void UIManager::HidePortalMarket() {
  Show(uiMarketPortal, "UIManager.uiMarketPortal", false);
}

void UIManager::ShowMarketCastle() {
  SceneNode* node = Use(uiMarketCastle, "UIManager.uiMarketCastle");
  if (!node) return;
  node->SetActive(true);
  // Read from the store, not from PlayerData. With a stored bonus of 0 the labels read "+1" and
  // "+2"; 64 bits keep the sums from overflowing before Plus saturates them.
  const std::int64_t stored = StoredAdditioner();
  if (TextLabel* actual = Use(textAdditionerActual, "UIManager.textAdditionerActual"))
    actual->text = Plus(stored + 1);
  if (TextLabel* next = Use(textAdditionerNext, "UIManager.textAdditionerNext"))
    next->text = Plus(stored + 2);
}

void UIManager::HideMarketCastle() {
  Show(uiMarketCastle, "UIManager.uiMarketCastle", false);
}

// Shared by both exchanges; `hide` is a member pointer because each closes its own panel. With 23
// units paid from, it buys 4 and leaves 3.
void UIManager::Convert(std::size_t paidFrom, std::size_t gainedAt, void (UIManager::*hide)()) {
  PlayerInventory* inventory = Inventory();
  if (!inventory) return;
  RessourceItem& paid = inventory->ressourceItems[paidFrom];
  RessourceItem& gained = inventory->ressourceItems[gainedAt];
  // Too little for one unit changes nothing and leaves the panel open. It also keeps negative
  // counts away from the division below.
  if (paid.quantity < kUnitPrice) return;
  // All the units at once, however many the store's count allows.
  const std::int64_t units = paid.quantity / kUnitPrice;
  paid.quantity = SaturatedCount(paid.quantity - units * kUnitPrice);
  gained.quantity = SaturatedCount(gained.quantity + units);
  inventory->UpdateUIText(true);
  HapticFeedback::Heavy();
  (this->*hide)();
}

void UIManager::BuyBricks() {
  Convert(kBrokenBrickAt, kBrickAt, &UIManager::HideMarketBrickUI);
}

void UIManager::BuyIron() {
  Convert(kIronOreAt, kIronAt, &UIManager::HideMarketIronOreUI);
}

// Payment comes first, so a refusal leaves the portal, the store and the panel untouched.
void UIManager::BuyPortalIronOre(SceneNode& portal) {
  if (!Pay(kBrickAt, kPortalPrice)) return;
  // Without its lock the purchase still goes through: the bricks are paid and the portal is
  // open, only the lock stays in view.
  PortalIron::Open(portal);
  // BuildingManager reads this key on its first frame to open the portal again; without a store
  // the purchase still opens it now.
  if (SettingsStore* store = ProgressStore("the bought portal"))
    store->Set(ProgressKeys::kPortalIron, 1);
  if (PlayerController* player = PlayerController::Instance()) player->TeleportToIronOre();
  HidePortalMarket();
  HapticFeedback::Heavy();
}

void UIManager::BuyBonusHarvest() {
  if (!Pay(kIronAt, kBonusPrice)) return;
  // The two bonus labels need no update here, as ShowMarketCastle writes them again when the panel
  // next opens.
  HideMarketCastle();
  // The live bonus through the instance, not through the field the floating text reads.
  if (PlayerData* data = PlayerData::Instance())
    data->additioner = SaturatedCount(std::int64_t{data->additioner} + 1);
  // The stored bonus is raised from its own stored value, so it grows by one even when there is no
  // PlayerData instance.
  if (SettingsStore* store = ProgressStore("the harvest bonus"))
    store->Set(ProgressKeys::kAdditioner, SaturatedCount(std::int64_t{StoredAdditioner()} + 1));
}

// No field is marked kRequired here, so a method has to cope with an empty reference when it uses
// one, as the Use calls above do.
void UIManager::DescribeFields(FieldTableBuilder<UIManager>& b) {
  b.Field("canvas", &UIManager::canvas)
      .Field("textRessourcesCount", &UIManager::textRessourcesCount)
      .Field("templateTextLogEarn", &UIManager::templateTextLogEarn)
      .Field("playerData", &UIManager::playerData)
      .Field("uiMarketBricks", &UIManager::uiMarketBricks)
      .Field("uiMarketIronOre", &UIManager::uiMarketIronOre)
      .Field("uiMarketPortal", &UIManager::uiMarketPortal)
      .Field("uiMarketCastle", &UIManager::uiMarketCastle)
      .Field("marketBrickAmount", &UIManager::marketBrickAmount)
      .Field("marketIronOreAmount", &UIManager::marketIronOreAmount)
      .Field("textAdditionerActual", &UIManager::textAdditionerActual)
      .Field("textAdditionerNext", &UIManager::textAdditionerNext)
      .Operation("BuyBricks", &UIManager::BuyBricks)
      .Operation("BuyIron", &UIManager::BuyIron)
      .Operation("BuyPortalIronOre", &UIManager::BuyPortalIronOre)
      .Operation("BuyBonusHarvest", &UIManager::BuyBonusHarvest);
}
