// The markets and the floating reward text, on the real store, with every purchase pressed
// through the input: what a player sees (panels, labels, texts) and what is stored.

#include "game/construction/ui_manager.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "platform/physics/collider.h"
#include "platform/services/haptic_feedback.h"
#include "platform/ui/camera.h"
#include "tests/game/support/market_scene.h"

namespace {

using Pulses = std::vector<HapticPulse>;

// Seed the store before a MarketScene is built, because the scene's inventory starts from the
// stored items. The scene is a local of each test, so it goes away before the world it was built
// on.
class Markets : public testing::Test {
 protected:
  // The record of haptic pulses is shared by the whole process. It is cleared on both sides so
  // that a test compares only its own pulses and leaves none to the next.
  Markets() { HapticFeedback::Reset(); }
  ~Markets() override { HapticFeedback::Reset(); }
  GameWorld w;
};

// The two converting markets: five units of the raw resource buy one of the refined one.
struct ConversionCase {
  // Becomes part of the test's name, so it must be unique within the suite and hold only letters
  // and digits.
  const char* name;
  bool iron;  // the iron-ore market, else the brick market
  int raw, refined;
  // The number of units on offer, a fifth of the raw stock rounded down, not toward zero: 23 shows
  // 4, and -7 shows -2.
  const char* shown;
  int rawAfter, refinedAfter;  // after a press of the button
  bool bought;
};
// GoogleTest calls this to describe a failing case by its name instead of dumping its bytes.
void PrintTo(const ConversionCase& c, std::ostream* os) {
  *os << c.name;
}

class Conversions : public Markets, public testing::WithParamInterface<ConversionCase> {};

TEST_P(Conversions, ShowWhatAPurchaseGivesAndBuyAllAtOnce) {
  const ConversionCase& c = GetParam();
  const std::string rawKey = c.iron ? "Item3" : "Item0", refinedKey = c.iron ? "Item4" : "Item1";
  // A position in the inventory's list is not the number in the key: Item0, Item1, Item3 and Item4
  // sit at positions 0 to 3. In both markets the refined resource directly follows its raw one.
  const std::size_t rawAt = c.iron ? 2 : 0;
  w.store().Set(rawKey, c.raw);
  w.store().Set(refinedKey, c.refined);
  MarketScene scene(w);
  const char* panel = c.iron ? "MarketIronOre" : "MarketBricks";
  if (c.iron)
    scene.ui().ShowMarketIronOreUI();
  else
    scene.ui().ShowMarketBrickUI();
  // The label is checked before the press, since it must announce the purchase while the stock is
  // still untouched.
  EXPECT_TRUE(scene.Node(panel).ActiveSelf());
  EXPECT_EQ(scene.Label(c.iron ? "IronOreAmount" : "BrickAmount").text, c.shown);

  scene.Press(c.iron ? "BuyIron" : "BuyBricks");
  EXPECT_EQ(scene.Quantity(rawAt), c.rawAfter);
  EXPECT_EQ(scene.Quantity(rawAt + 1), c.refinedAfter);
  // The default of -1 tells a missing key from a stored 0, which BricksExactlyFive expects to find
  // here.
  EXPECT_EQ(w.store().Get(rawKey, -1), c.rawAfter);
  EXPECT_EQ(w.store().Get(refinedKey, -1), c.refinedAfter);
  // Stored with the frame of the press.
  EXPECT_FALSE(w.store().HasPending());
  EXPECT_EQ(scene.Label(c.iron ? "Count3" : "Count0").text, std::to_string(c.rawAfter));
  EXPECT_EQ(scene.Label(c.iron ? "Count4" : "Count1").text, std::to_string(c.refinedAfter));
  // Only a purchase closes the panel; a refused press leaves it open and gives no pulse.
  EXPECT_EQ(scene.Node(panel).ActiveSelf(), !c.bought);
  EXPECT_EQ(HapticFeedback::Recorded(), c.bought ? Pulses{HapticPulse::Heavy} : Pulses{});
}

// One press converts everything it can and keeps the remainder: 23 raw give 4 units, leaving 3,
// and 7 + 4 = 11. INT_MAX is 5 * 429496729 + 2, hence the 2 left over. When the refined count is
// already INT_MAX it stays there instead of wrapping, yet the raw units are still spent.
INSTANTIATE_TEST_SUITE_P(
    Cases, Conversions,
    testing::Values(
        ConversionCase{"Bricks23", false, 23, 7, "4", 3, 11, true},
        ConversionCase{"Bricks4", false, 4, 7, "0", 4, 7, false},
        ConversionCase{"BricksExactlyFive", false, 5, 0, "1", 0, 1, true},
        ConversionCase{"BricksNegativeStock", false, -7, 0, "-2", -7, 0, false},
        ConversionCase{"BricksAtTheIntLimit", false, INT_MAX, 0, "429496729", 2, 429496729, true},
        ConversionCase{"BricksGainSaturates", false, 10, INT_MAX, "2", 0, INT_MAX, true},
        ConversionCase{"Iron23", true, 23, 7, "4", 3, 11, true},
        ConversionCase{"Iron4", true, 4, 7, "0", 4, 7, false},
        ConversionCase{"IronAtTheIntLimit", true, INT_MAX, INT_MAX, "429496729", 2, INT_MAX, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Guards against a purchase that works on the wrong positions: the iron market turns 10 ore into 2
// iron, giving 2 + 2 = 4, while equally convertible stock at position 0 stays at 10.
TEST_F(Markets, APurchaseLeavesTheOtherPositionsAlone) {
  w.store().Set("Item0", 10);
  w.store().Set("Item1", 1);
  w.store().Set("Item3", 10);
  w.store().Set("Item4", 2);
  MarketScene scene(w);
  scene.ui().ShowMarketIronOreUI();
  scene.Press("BuyIron");
  EXPECT_EQ(scene.Quantity(0), 10);
  EXPECT_EQ(scene.Quantity(1), 1);
  EXPECT_EQ(scene.Quantity(2), 0);
  EXPECT_EQ(scene.Quantity(3), 4);
  // The purchase changes the entry's quantity and must leave its resource id as it was.
  EXPECT_EQ(scene.inventory().ressourceItems[2].idRessource, RessourceManager::IRON_ORE);
}

// The brick market needs only positions 0 and 1, which are still there after the last entry is
// dropped. The press is refused all the same, because the size of the list is checked as a whole.
TEST_F(Markets, AnInventoryWithoutItsFourEntriesIsOneErrorAndNoPurchase) {
  w.store().Set("Item0", 23);
  MarketScene scene(w);
  scene.ui().ShowMarketBrickUI();
  scene.inventory().ressourceItems.pop_back();
  // Drops what building the scene and showing the panel logged, so that the counts below belong to
  // the press alone.
  w.log.Clear();
  scene.Press("BuyBricks");
  EXPECT_EQ(w.log.Count(LogLevel::Error, "PlayerInventory.ressourceItems holds 3 entries, not 4"),
            1);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(scene.Quantity(0), 23);
  EXPECT_EQ(w.store().Get("Item0"), 23);
  EXPECT_TRUE(scene.Node("MarketBricks").ActiveSelf());
}

// ---- The portal market ----

TEST_F(Markets, ThePortalAtExactly150BricksIsBoughtAndTheTripStarts) {
  // Exactly the price, so the comparison must include equality; the 149 case below covers the
  // other side.
  w.store().Set("Item1", 150);
  MarketScene scene(w);
  scene.ui().ShowPortalMarket();
  ASSERT_TRUE(scene.Node("MarketPortal").ActiveSelf());
  scene.Press("BuyPortal");
  EXPECT_EQ(scene.Quantity(1), 0);
  EXPECT_EQ(w.store().Get("Item1", -1), 0);
  EXPECT_EQ(scene.Label("Count1").text, "0");
  EXPECT_EQ(w.store().Get("PortalIron"), 1);
  EXPECT_FALSE(w.store().HasPending());
  EXPECT_EQ(scene.Node("PortalIron").Tag(), "PortalIronOre");
  EXPECT_FALSE(scene.Node("Lock").ActiveSelf());
  EXPECT_TRUE(scene.Node("Base").ActiveSelf());
  EXPECT_TRUE(scene.Node("Ring").ActiveSelf());
  EXPECT_FALSE(scene.Node("MarketPortal").ActiveSelf());
  EXPECT_EQ(HapticFeedback::Recorded(), Pulses{HapticPulse::Heavy});
  // The zoom of the trip began in the frame of the press, and 0.4 s of frames in it is at 2.
  EXPECT_LT(Camera::Main()->fieldOfView, 60.0f);
  // The press already ran one frame of the zoom, so one frame less brings it to 0.4 s in total.
  w.RunFor(0.4f - TestWorld::kFrame);
  EXPECT_NEAR(Camera::Main()->fieldOfView, 2.0f, 1e-4f);
  EXPECT_TRUE(scene.Node("Home").ActiveSelf());
  // The switch from home to levels comes one frame after the zoom ends, so both sides of that
  // frame are checked.
  w.Step();
  EXPECT_FALSE(scene.Node("Home").ActiveSelf());
  EXPECT_TRUE(scene.Node("Levels").ActiveSelf());
}

TEST_F(Markets, ThePortalAt149BricksStaysLocked) {
  w.store().Set("Item1", 149);
  MarketScene scene(w);
  scene.ui().ShowPortalMarket();
  scene.Press("BuyPortal");
  EXPECT_EQ(scene.Quantity(1), 149);
  // Asks for the key itself, because a refusal must write nothing, not even a 0.
  EXPECT_FALSE(w.store().HasKey("PortalIron"));
  EXPECT_EQ(scene.Node("PortalIron").Tag(), "PortailIronLock");
  EXPECT_TRUE(scene.Node("Lock").ActiveSelf());
  EXPECT_TRUE(scene.Node("MarketPortal").ActiveSelf());
  EXPECT_EQ(HapticFeedback::Recorded(), Pulses{});
  // Well past the 0.4 s of the zoom, so a trip that started late would show here too.
  w.RunFor(1.0f);
  EXPECT_EQ(Camera::Main()->fieldOfView, 60.0f);
  EXPECT_TRUE(scene.Node("Home").ActiveSelf());
}

TEST_F(Markets, APortalWithoutItsLockIsOneErrorAndThePurchaseStillGoesThrough) {
  w.store().Set("Item1", 200);
  // The missing lock must not stop the steps around it: 200 - 150 = 50 bricks remain, and the tag,
  // the stored key, the panel and the zoom all change as usual.
  MarketScene scene(w, {.portalLock = false});
  scene.ui().ShowPortalMarket();
  w.log.Clear();
  scene.Press("BuyPortal");
  EXPECT_EQ(w.log.Count(LogLevel::Error, "GetChild: \"LockGroup\" has no child 1"), 1);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(scene.Quantity(1), 50);
  EXPECT_EQ(w.store().Get("PortalIron"), 1);
  EXPECT_EQ(scene.Node("PortalIron").Tag(), "PortalIronOre");
  EXPECT_FALSE(scene.Node("MarketPortal").ActiveSelf());
  EXPECT_LT(Camera::Main()->fieldOfView, 60.0f);
}

// ---- The castle market and the harvest bonus ----

struct BonusCase {
  // The labels show one more than the bonus. A stored 2 reads "+3" now and "+4" next, and after
  // the purchase the bonus is 3, so a reward reads "+4".
  const char* name;
  int stored;
  const char* actual;
  const char* next;
  int after;  // the bonus after a purchase, live and stored
  const char* earnAfter;
};
void PrintTo(const BonusCase& c, std::ostream* os) {
  *os << c.name;
}

class Bonuses : public Markets, public testing::WithParamInterface<BonusCase> {};

TEST_P(Bonuses, ShowTheLevelsAndAPurchaseRaisesTheBonusForGood) {
  const BonusCase& c = GetParam();
  w.store().Set("additioner", c.stored);
  // Exactly the price of one bonus, so a purchase leaves 0 iron; the test with 49 covers the
  // refusal.
  w.store().Set("Item4", 50);
  MarketScene scene(w);
  scene.ui().ShowMarketCastle();
  EXPECT_TRUE(scene.Node("MarketCastle").ActiveSelf());
  EXPECT_EQ(scene.Label("AdditionerActual").text, c.actual);
  EXPECT_EQ(scene.Label("AdditionerNext").text, c.next);
  scene.Press("BuyBonus");
  EXPECT_EQ(scene.Quantity(3), 0);
  EXPECT_EQ(w.store().Get("Item4", -1), 0);
  // The live bonus and the stored one are compared separately, since a purchase has to change
  // both.
  EXPECT_EQ(PlayerData::Instance()->additioner, c.after);
  EXPECT_EQ(w.store().Get("additioner"), c.after);
  EXPECT_FALSE(w.store().HasPending());
  EXPECT_FALSE(scene.Node("MarketCastle").ActiveSelf());
  // Unlike the other three markets, a castle purchase gives no haptic pulse.
  EXPECT_EQ(HapticFeedback::Recorded(), Pulses{});
  scene.ui().DisplayEarn();
  const SceneNode& hud = scene.Node("HUD");
  // A new reward text is added as the canvas's last child, so this reads the one just displayed.
  EXPECT_EQ(hud.Child(hud.ChildCount() - 1)->GetComponent<TextLabel>()->text, c.earnAfter);
}

// At INT_MAX the bonus and both labels stay at 2147483647 instead of wrapping. At INT_MIN the sums
// are plain: one more is -2147483647, two more -2147483646. The plus sign is put before negative
// numbers as well, which gives "+-".
INSTANTIATE_TEST_SUITE_P(Cases, Bonuses,
                         testing::Values(BonusCase{"StoredTwo", 2, "+3", "+4", 3, "+4"},
                                         BonusCase{"StoredAtTheIntLimit", INT_MAX, "+2147483647",
                                                   "+2147483647", INT_MAX, "+2147483647"},
                                         BonusCase{"StoredAtTheIntFloor", INT_MIN, "+-2147483647",
                                                   "+-2147483646", INT_MIN + 1, "+-2147483646"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Markets, TheCastleAt49IronKeepsTheBonus) {
  w.store().Set("additioner", 2);
  w.store().Set("Item4", 49);
  MarketScene scene(w);
  scene.ui().ShowMarketCastle();
  scene.Press("BuyBonus");
  EXPECT_EQ(scene.Quantity(3), 49);
  EXPECT_EQ(PlayerData::Instance()->additioner, 2);
  EXPECT_EQ(w.store().Get("additioner"), 2);
  EXPECT_TRUE(scene.Node("MarketCastle").ActiveSelf());
}

// All four panels are opened first, which also shows that opening one does not close another.
TEST_F(Markets, EachHideOnlyHidesItsPanel) {
  MarketScene scene(w);
  scene.ui().ShowMarketBrickUI();
  scene.ui().ShowMarketIronOreUI();
  scene.ui().ShowPortalMarket();
  scene.ui().ShowMarketCastle();
  const std::vector<std::pair<const char*, void (UIManager::*)()>> hides = {
      {"MarketBricks", &UIManager::HideMarketBrickUI},
      {"MarketIronOre", &UIManager::HideMarketIronOreUI},
      {"MarketPortal", &UIManager::HidePortalMarket},
      {"MarketCastle", &UIManager::HideMarketCastle}};
  for (std::size_t i = 0; i < hides.size(); ++i) {
    (scene.ui().*hides[i].second)();
    // Panels are hidden in list order, so after step i those up to i are closed and the later ones
    // must still be open. After the second hide, for example, only the portal's and the castle's
    // remain.
    for (std::size_t j = 0; j < hides.size(); ++j)
      EXPECT_EQ(scene.Node(hides[j].first).ActiveSelf(), j > i) << hides[i].first << " hidden";
  }
}

// ---- The floating reward text ----

// The floating texts under the canvas, oldest first.
std::vector<SceneNode*> EarnTexts(const MarketScene& scene) {
  std::vector<SceneNode*> out;
  // Hidden texts are collected too, because the filter is the name and not the active state; the
  // tests rely on this to find texts that have finished.
  for (const auto& child : scene.Node("HUD").Children())
    if (child->Name() == "EarnText") out.push_back(child.get());
  return out;
}

TEST_F(Markets, EveryEarnLeavesOneHiddenTextUnderTheCanvas) {
  MarketScene scene(w);
  for (int i = 0; i < 3; ++i) {
    scene.ui().DisplayEarn();
    // One frame apart, so the three texts have different ages and the last is one frame old when
    // the loop ends.
    w.Step();
  }
  std::vector<SceneNode*> texts = EarnTexts(scene);
  ASSERT_EQ(texts.size(), 3u);
  for (const SceneNode* t : texts) {
    EXPECT_TRUE(t->ActiveSelf());
    EXPECT_EQ(t->GetComponent<TextLabel>()->text, "+1");
  }
  // The bounce: up to 1.2 at 0.2 s, back to 1 at 0.3 s.
  SceneNode& last = *texts.back();
  // Together with the frame already run, this brings the last text to 0.2 s, the peak of the
  // bounce.
  w.RunFor(0.2f - TestWorld::kFrame);
  EXPECT_NEAR(last.LocalScale().x, 1.2f, 1e-3f);
  // Lands one frame past 0.3 s, so the return to 1 has surely finished, and still before the
  // shrink starts at 0.5 s.
  w.RunFor(0.1f + TestWorld::kFrame);
  EXPECT_NEAR(last.LocalScale().x, 1.0f, 1e-3f);
  // Shrunk away from 0.5 s on, hidden once the 0.2 s shrink is over; never removed.
  w.RunFor(0.5f);
  texts = EarnTexts(scene);
  ASSERT_EQ(texts.size(), 3u);
  for (const SceneNode* t : texts) {
    EXPECT_FALSE(t->ActiveSelf());
    // The shrink ends at a small scale rather than at zero, and it is the inactive state that
    // hides the text.
    EXPECT_NEAR(t->LocalScale().x, 0.001f, 1e-6f);
  }
}

TEST_F(Markets, TheEarnTextLandsAtARandomLocalXThenY) {
  MarketScene scene(w);
  Random::Seed(7);
  // The same seed must yield the same two draws in the same order. Separate declarators are
  // evaluated left to right, whereas two draws written as arguments of one call would have no
  // fixed order.
  const int x = Random::Range(-300, 300), y = Random::Range(-300, 300);
  Random::Seed(7);
  scene.ui().DisplayEarn();
  const SceneNode& text = *EarnTexts(scene).at(0);
  EXPECT_EQ(text.LocalPosition(), Vec3(static_cast<float>(x), static_cast<float>(y), 0));
}

TEST_F(Markets, TheEarnTextStaysWithinMinus300And299) {
  MarketScene scene(w);
  const SceneNode& hud = scene.Node("HUD");
  float low = 0, high = 0;
  // 3000 texts make 6000 draws over 600 possible values, about ten for each value, so both ends
  // are all but certain to turn up.
  for (int i = 0; i < 3000; ++i) {
    scene.ui().DisplayEarn();
    const Vec3 p = hud.Child(hud.ChildCount() - 1)->LocalPosition();
    for (float v : {p.x, p.y}) {
      // Coordinates are whole numbers, so converting to int and back must not change them.
      EXPECT_EQ(v, static_cast<float>(static_cast<int>(v)));
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  EXPECT_EQ(low, -300.0f);
  // The upper bound of the integer range is exclusive: 300 is never drawn, and 299 is the largest
  // value.
  EXPECT_EQ(high, 299.0f);
}

}  // namespace
