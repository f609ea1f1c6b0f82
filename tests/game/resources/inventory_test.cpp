// The persistent inventory, the character's life and the harvest bonus, on the real store.

#include <gtest/gtest.h>

#include "game/construction/ui_manager.h"
#include "game/flow/quento_analytics.h"
#include "game/resources/player_controller.h"
#include "game/resources/player_data.h"
#include "game/resources/player_inventory.h"
#include "platform/services/haptic_feedback.h"
#include "tests/game/support/game_world.h"

namespace {

// A HUD of five labels, the UI manager and the inventory, as the game scene holds them.
struct Hud {
  std::vector<TextLabel*> labels;
  PlayerInventory* inventory = nullptr;

  // The engine owns the nodes and components, so the pointers kept here are valid only while the
  // GameWorld lives. Without the UI, labels stays empty and must not be indexed.
  explicit Hud(Engine& e, bool withUi = true) {
    if (withUi) {
      UIManager& ui = e.CreateNode("UI").AddComponent<UIManager>();
      for (int i = 0; i < 5; ++i) {
        TextLabel& l = e.CreateNode("Count" + std::to_string(i)).AddComponent<TextLabel>();
        // A marker that no count produces, so a test can tell a label set to "0" from one that was
        // never written.
        l.text = "untouched";
        labels.push_back(&l);
        ui.textRessourcesCount.push_back(&l);
      }
    }
    inventory = &e.CreateNode("Inventory").AddComponent<PlayerInventory>();
  }
};

TEST(PlayerInventory, FirstRunStoresFourZerosAndShowsThem) {
  GameWorld w;
  Hud hud(w.engine());
  // Adding the component loads nothing yet; the counts are read in the first frame.
  EXPECT_TRUE(hud.inventory->ressourceItems.empty());
  w.Step();
  for (const char* key : {"Item0", "Item1", "Item3", "Item4"}) {
    EXPECT_TRUE(w.store().HasKey(key)) << key;
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(w.store().Get(key, -1), 0) << key;
  }
  // The inventory holds no item for number 2, so its key is not created and label 2 keeps its
  // marker.
  EXPECT_FALSE(w.store().HasKey("Item2"));
  const std::vector<std::string> shown = {hud.labels[0]->text, hud.labels[1]->text,
                                          hud.labels[2]->text, hud.labels[3]->text,
                                          hud.labels[4]->text};
  EXPECT_EQ(shown, (std::vector<std::string>{"0", "0", "untouched", "0", "0"}));
}

TEST(PlayerInventory, StoredCountsComeBackInTheFixedOrder) {
  GameWorld w;
  w.store().Set("Item0", 5);
  w.store().Set("Item1", 7);
  w.store().Set("Item3", 9);
  w.store().Set("Item4", 11);
  Hud hud(w.engine());
  w.Step();
  const auto& items = hud.inventory->ressourceItems;
  // List position and key number part after the gap: items[2] comes from Item3 and items[3] from
  // Item4, while labels go by the key number. Four different counts make a swap show.
  ASSERT_EQ(items.size(), 4u);
  const std::vector<std::pair<RessourceType, int>> expected = {{RessourceManager::BROKEN_BRICK, 5},
                                                               {RessourceManager::BRICK, 7},
                                                               {RessourceManager::IRON_ORE, 9},
                                                               {RessourceManager::IRON, 11}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(items[i].idRessource, expected[i].first);
    EXPECT_EQ(items[i].quantity, expected[i].second);
  }
  EXPECT_EQ(hud.labels[0]->text, "5");
  EXPECT_EQ(hud.labels[1]->text, "7");
  EXPECT_EQ(hud.labels[3]->text, "9");
  EXPECT_EQ(hud.labels[4]->text, "11");
}

TEST(PlayerInventory, UpdateWithoutUiStoresButLeavesTheLabels) {
  GameWorld w;
  Hud hud(w.engine());
  w.Step();
  hud.inventory->Find(RessourceManager::IRON)->quantity = 4;
  hud.labels[4]->text = "bag shows 2";
  hud.inventory->UpdateUIText(false);
  // One more frame, so that a label rewritten after the call would be caught too.
  w.Step();
  EXPECT_EQ(w.store().Get("Item4"), 4);
  EXPECT_EQ(hud.labels[4]->text, "bag shows 2");
}

TEST(PlayerInventory, ASceneReloadStartsFromTheLastWrittenCounts) {
  GameWorld w;
  w.Load("Game");
  w.Step();
  PlayerInventory::Instance()->ressourceItems[1].quantity = 12;
  // Puts 12 in the store, from which the reloaded scene's inventory takes it. Instance() is asked
  // again after the reload instead of keeping a reference across it.
  PlayerInventory::Instance()->UpdateUIText(true);
  w.engine().LoadScene("Game");
  w.Steps(2);
  EXPECT_EQ(PlayerInventory::Instance()->ressourceItems[1].quantity, 12);
  EXPECT_EQ(w.engine().FindNode("Count1")->GetComponent<TextLabel>()->text, "12");
}

TEST(PlayerInventory, WithoutTheUiManagerItStoresLogsAndGoesOn) {
  GameWorld w;
  Hud hud(w.engine(), /*withUi=*/false);
  w.Step();
  EXPECT_EQ(w.log.Count(LogLevel::Error, "UIManager is NULL"), 1);
  // Item4 belongs to the last of the four items, so its key shows that storing ran to the end.
  EXPECT_TRUE(w.store().HasKey("Item4"));
}

struct DamageCase {
  // Becomes part of the test's name, so gtest needs it unique and made of letters, digits or
  // underscores.
  const char* name;
  float maxLife, life;
  std::vector<float> hits;
  float lifeAfter;
  float bar;
  bool died;
};

class TakeDamage : public ::testing::TestWithParam<DamageCase> {};

// No frame is stepped here: the hits act at once on the life set by hand.
TEST_P(TakeDamage, LifeBarAndDeath) {
  const DamageCase& c = GetParam();
  GameWorld w;
  SceneNode& character = w.engine().CreateNode("Character");
  PlayerController& controller = character.AddComponent<PlayerController>();
  PlayerData& data = character.AddComponent<PlayerData>();
  UiImage& bar = w.engine().CreateNode("LifeBar").AddComponent<UiImage>();
  data.maxLife = c.maxLife;
  data.life = c.life;
  data.lifeBar = &bar;
  for (float hit : c.hits) data.TakeDamage(hit);
  EXPECT_FLOAT_EQ(data.life, c.lifeAfter);
  EXPECT_FLOAT_EQ(bar.FillAmount(), c.bar);
  EXPECT_EQ(controller.IsDead(), c.died);
}

// The bar is filled from the life before the hit: two hits of 3 on 100 set it to 100 / 100 = 1,
// then 97 / 100 = 0.97, while life ends at 94. A hit that would bring life to 0 or below kills but
// leaves life as it was, so 3 - 3 = 0 is a death with life still 3 and the bar at 0.03.
INSTANTIATE_TEST_SUITE_P(
    Cases, TakeDamage,
    ::testing::Values(DamageCase{"OneHit", 100, 100, {3}, 97, 1.0f, false},
                      DamageCase{"TwoHitsLagOneBehind", 100, 100, {3, 3}, 94, 0.97f, false},
                      DamageCase{"FatalHitKeepsLife", 100, 3, {3}, 3, 0.03f, true},
                      DamageCase{"ZeroLifeEmptiesTheBar", 100, 0, {3}, 0, 0.0f, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerData, AdditionerComesFromTheStoreOnTheFirstFrame) {
  GameWorld w;
  w.store().Set("additioner", 3);
  PlayerData& data = w.engine().CreateNode("Character").AddComponent<PlayerData>();
  EXPECT_EQ(data.additioner, 0);
  w.Step();
  EXPECT_EQ(data.additioner, 3);
}

TEST(PlayerData, AFatalHitWithoutAControllerIsLoggedNotACrash) {
  GameWorld w;
  PlayerData& data = w.engine().CreateNode("Character").AddComponent<PlayerData>();
  data.maxLife = 10;
  data.life = 1;
  data.TakeDamage(3);
  EXPECT_EQ(w.log.Count(LogLevel::Error, "PlayerController is NULL"), 1);
  // Both errors come from the same hit, so neither missing part keeps the other from being
  // reported.
  EXPECT_EQ(w.log.CountContaining(LogLevel::Error, "PlayerData.lifeBar"), 1);
}

TEST(PlayerController, DiesOnceWithOneFailurePulseAndOneLostLevel) {
  GameWorld w;
  HapticFeedback::Reset();
  w.engine().CreateNode("Analytics").AddComponent<QuentoAnalytics>().AnalyseStart();
  // Drops the calls made by the start, so the ones counted below come from Die.
  w.analytics().Clear();
  SceneNode& character = w.engine().CreateNode("Character");
  PlayerController& p = character.AddComponent<PlayerController>();
  AnimParams& anim = character.AddComponent<AnimParams>();
  p.animator = &anim;
  p.Die();
  // The repeat must add no pulse, log line or analytics call; the counts of one below depend on
  // it.
  p.Die();
  EXPECT_TRUE(p.IsDead());
  EXPECT_TRUE(anim.GetBool("death"));
  EXPECT_EQ(HapticFeedback::Recorded(), std::vector<HapticPulse>{HapticPulse::Failure});
  EXPECT_EQ(w.log.CountContaining(LogLevel::Info, "Fail! Level : "), 1);
  int finished = 0;
  for (const auto& call : w.analytics().Calls())
    finished += call.operation == AnalyticsOperation::GameFinished;
  EXPECT_EQ(finished, 1);
  HapticFeedback::Reset();
}

}  // namespace
