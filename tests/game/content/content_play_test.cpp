// The shipped game played through the platform's input: taps on the HUD's buttons where they
// are drawn, and the character walked with the joystick. What the content decides is judged:
// every market button runs its own panel's purchase, the bought portal leads to the snow level,
// whose stones shed their pieces onto the start island, whose fed bridge leads to a soldier
// portal and an arena where the character's sword wins the level.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/combat/ennemi.h"
#include "game/combat/soldier.h"
#include "game/construction/bridge.h"
#include "game/flow/progress_keys.h"
#include "game/resources/player_controller.h"
#include "game/resources/player_data.h"
#include "game/resources/player_inventory.h"
#include "game/resources/ressource_to_farm.h"
#include "platform/core/time.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/services/haptic_feedback.h"
#include "platform/ui/anim_params.h"
#include "platform/ui/mesh_renderer.h"
#include "platform/ui/text_label.h"
#include "tests/game/support/game_world.h"
#include "tests/platform/input/joystick_drag.h"
#include "tests/platform/ui/ui_press.h"

namespace {

// The shipped game on a fresh store, its first frame run.
class ShippedPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    w.Load("Game");
    w.Step();
  }
  void TearDown() override { HapticFeedback::Reset(); }

  SceneNode& Node(const char* name) {
    SceneNode* node = w.engine().FindNode(name);
    if (!node) throw std::runtime_error(std::string("no node ") + name);
    return *node;
  }
  SceneNode& Player() { return Node("Player"); }
  int& Stock(std::size_t position) {
    return PlayerInventory::Instance()->ressourceItems.at(position).quantity;
  }
  // Taps the button on the node `name` and runs the frame that takes the tap.
  void Tap(const char* name) {
    QueuePress(Node(name));
    w.Step();
  }
  // Walks the character straight towards `to` with the joystick until it is within `near` of
  // it (true) or `seconds` have passed (false); the finger is lifted either way.
  bool WalkTo(Vec3 to, float seconds, float near = 0.3f) {
    const double end = Time::GameTime() + seconds;
    bool arrived = false;
    while (Time::GameTime() < end) {
      Vec3 way = to - Player().Position();
      way.y = 0;
      if (way.Length() < near) {
        arrived = true;
        break;
      }
      // Up on the stick walks towards -X, right towards +Z.
      way = way.Normalized();
      finger.Hold({way.z, -way.x});
      w.Step();
    }
    finger.Release();
    w.Step();
    return arrived;
  }
  // Walks the character into the node `name` (a portal, a zone, a bridge's soldier portal).
  bool WalkInto(const char* name, float seconds, float near = 0.3f) {
    return WalkTo(Node(name).Position(), seconds, near);
  }
  // The text a player reads on the label of the node `name`.
  const std::string& Text(const char* name) { return Node(name).GetComponent<TextLabel>()->text; }
  // The node at `path` (child names) below the node `name`.
  SceneNode& Below(const char* name, std::initializer_list<const char*> path) {
    SceneNode* node = &Node(name);
    for (const char* child : path) {
      node = node->FindChild(child);
      if (!node) throw std::runtime_error(std::string("no node ") + child + " below " + name);
    }
    return *node;
  }
  // What a bridge's label says it still needs.
  int BridgeNeeds(const char* bridge) {
    return std::stoi(
        Below(bridge, {"LabelPanel", "Row", "TextNeeded"}).GetComponent<TextLabel>()->text);
  }
  // Roots tagged `tag` (the level's sources, the loose pieces, the soldiers).
  std::vector<SceneNode*> Roots(const char* tag) {
    std::vector<SceneNode*> out;
    for (const auto& root : w.engine().Roots())
      if (root->CompareTag(tag)) out.push_back(root.get());
    return out;
  }

  // Walks from the start into the prairie portal and waits out the teleport's zoom.
  void EnterPrairie() {
    ASSERT_TRUE(WalkInto("PortalBrick", 5.0f));
    w.RunFor(1.0f);
  }
  // Whether the character is in the level world: home hidden, the levels shown, the prairie's
  // ground laid out, the character placed on the navigation mesh.
  void ExpectOnThePrairie() {
    EXPECT_FALSE(Node("Home").ActiveInHierarchy());
    EXPECT_TRUE(Node("Levels").ActiveInHierarchy());
    EXPECT_TRUE(Node("Prairie").ActiveSelf());
    EXPECT_FALSE(Node("Snow").ActiveSelf());
    const NavAgent* agent = Player().GetComponent<NavAgent>();
    EXPECT_TRUE(agent->Enabled() && agent->IsOnNavMesh());
  }

  // The broken bricks the HUD's count row shows.
  int BrokenBricksShown() { return std::stoi(Text("Count0")); }
  // The bag's visible pieces of broken brick.
  int BagPiecesShown() {
    int shown = 0;
    for (const auto& piece : Below("Bag", {"Stack0"}).Children()) shown += piece->ActiveSelf();
    return shown;
  }
  // Floating "+" texts on the HUD.
  int EarnTextsShown() {
    int shown = 0;
    for (const auto& child : Node("HUD").Children())
      if (const TextLabel* label = child->GetComponent<TextLabel>())
        shown += child->ActiveInHierarchy() && label->text.rfind('+', 0) == 0;
    return shown;
  }

  // Chops the unchopped pile nearest to the character (ChopPile). False when no pile is left or
  // the pile would not break.
  bool ChopNearestPile() {
    SceneNode* pile = nullptr;
    for (SceneNode* p : Roots("Ressource"))
      if (!p->GetComponent<RessourceToFarm>()->isFarmed &&
          (!pile || Vec3::Distance(p->Position(), Player().Position()) <
                        Vec3::Distance(pile->Position(), Player().Position())))
        pile = p;
    return pile && ChopPile(*pile);
  }

  // Walks into `pile` and stays until it has shed all it holds; an entry made while a chop of
  // another pile was pending is walked out of (towards the island's middle row) and in again.
  // False when the pile would not break.
  bool ChopPile(const SceneNode& pile) {
    const RessourceToFarm& farm = *pile.GetComponent<RessourceToFarm>();
    const Vec3 at = pile.Position();
    for (int entry = 0; entry < 4 && !farm.isFarmed; ++entry) {
      WalkTo(at, 4.0f, 0.5f);
      w.RunFor(2.0f);
      if (farm.isFarmed) break;
      WalkTo(at + Vec3(0, 0, at.z > 0 ? -3.0f : 3.0f), 2.0f);
      w.RunFor(0.4f);
    }
    return farm.isFarmed;
  }
  // Loose pieces a player walks to: lying on the start island away from the bridges' zones and
  // the end zone, not yet flying to the character.
  std::vector<SceneNode*> LoosePieces() {
    std::vector<SceneNode*> out;
    for (SceneNode* piece : Roots("RessourceToPick")) {
      const Vec3 at = piece->Position();
      const Collider* collider = piece->GetComponent<Collider>();
      if (collider && collider->Enabled() && at.y > -1.0f && at.x > 3.5f && at.x < 13.0f &&
          std::abs(at.z) < 11.5f)
        out.push_back(piece);
    }
    return out;
  }
  // Walks over the loose pieces, nearest first, until none is left.
  void PickUpLoosePieces() {
    for (int walk = 0; walk < 100; ++walk) {
      const std::vector<SceneNode*> pieces = LoosePieces();
      if (pieces.empty()) return;
      SceneNode* nearest = pieces.front();
      for (SceneNode* piece : pieces)
        if (Vec3::Distance(piece->Position(), Player().Position()) <
            Vec3::Distance(nearest->Position(), Player().Position()))
          nearest = piece;
      WalkTo(nearest->Position(), 2.0f, 0.2f);
    }
  }
  // Chops piles and picks up their pieces until the HUD shows at least `wanted` broken bricks.
  void GatherAtLeast(int wanted) {
    while (BrokenBricksShown() < wanted) {
      ASSERT_TRUE(ChopNearestPile()) << "the piles ran out at " << BrokenBricksShown();
      PickUpLoosePieces();
    }
  }
  // The bridge of the two whose label asks for less.
  const char* CheaperBridge() {
    return BridgeNeeds("BridgeL") <= BridgeNeeds("BridgeR") ? "BridgeL" : "BridgeR";
  }
  // Stands in the zone of `bridge` until its label panel goes, as its unlock does (true), or
  // `seconds` have passed (false); `paid` is what the count row lost meanwhile.
  bool FeedBridge(const char* bridge, float seconds, int& paid) {
    const Vec3 zone = Node(bridge).Position() + Vec3(4.5f, 0, 0);
    // Up to the zone's edge, then the count row read before the deliveries start.
    if (!WalkTo(zone + Vec3(2.5f, 0, 0), 6.0f)) return false;
    const int before = BrokenBricksShown();
    const double end = Time::GameTime() + seconds;
    while (Below(bridge, {"LabelPanel"}).ActiveSelf() && Time::GameTime() < end) WalkTo(zone, 0.1f);
    paid = before - BrokenBricksShown();
    return !Below(bridge, {"LabelPanel"}).ActiveSelf();
  }
  // Walks into each enemy in turn, the sword striking while the character stays in contact and
  // the soldiers fighting beside it, until all have fallen.
  void FightEveryEnemy() {
    for (const auto& enemy : Node("Ennemis").Children()) {
      const Ennemi& e = *enemy->GetComponent<Ennemi>();
      const double giveUp = Time::GameTime() + 30.0;
      while (!e.isDead && Time::GameTime() < giveUp) WalkTo(enemy->Position(), 0.25f, 0.5f);
      EXPECT_TRUE(e.isDead) << enemy->Name() << " still stands";
    }
  }
  // The "level_finish" events reported, as their "result" parameters.
  std::vector<std::string> FinishResults() {
    std::vector<std::string> out;
    for (const AnalyticsCall& call : w.analytics().Calls())
      if (call.eventName == "level_finish")
        for (const AnalyticsParameter& p : call.parameters)
          if (p.name == "result") out.push_back(p.value);
    return out;
  }

  // Pieces released so far of `type`: those lying loose and those picked up (each pickup
  // gives the inventory 3 broken bricks or 18 iron ore at a harvest bonus of 0).
  int Shed(RessourceType type) {
    const int perPiece = type == RessourceManager::BROKEN_BRICK ? 3 : 18;
    const std::size_t position = type == RessourceManager::BROKEN_BRICK ? 0 : 2;
    return static_cast<int>(Roots("RessourceToPick").size()) + Stock(position) / perPiece;
  }
  // Loose pieces that flew off the start island onto the catch plane, out of the character's
  // reach.
  int FellOff() {
    int off = 0;
    for (const SceneNode* piece : Roots("RessourceToPick")) off += piece->Position().y < -1.0f;
    return off;
  }

  GameWorld w;
  JoystickDrag finger;
};

struct Purchase {
  const char* name;
  const char* panel;
  const char* button;
  std::size_t paid;  // inventory position of the price
  int stock;         // what the player holds of it
  int leftOver;      // of the price, after the purchase
};

void PrintTo(const Purchase& p, std::ostream* os) {
  *os << p.button << " on " << p.panel << " with " << p.stock << " at inventory position "
      << p.paid;
}

class MarketButtons : public ShippedPlay, public ::testing::WithParamInterface<Purchase> {};

TEST_P(MarketButtons, ATapOnThePanelsButtonRunsItsPurchaseAndClosesIt) {
  const Purchase& p = GetParam();
  Stock(p.paid) = p.stock;
  Node(p.panel).SetActive(true);
  Tap(p.button);
  EXPECT_EQ(Stock(p.paid), p.leftOver);
  EXPECT_FALSE(Node(p.panel).ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Panels, MarketButtons,
    ::testing::Values(Purchase{"BricksFromBrokenBricks", "MarketBricks", "BuyBricks", 0, 23, 3},
                      Purchase{"IronFromIronOre", "MarketIronOre", "BuyIron", 2, 12, 2},
                      Purchase{"TheSnowPortalForBricks", "MarketPortal", "BuyPortal", 1, 150, 0},
                      Purchase{"TheHarvestBonusForIron", "MarketCastle", "BuyBonus", 3, 50, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShippedPlay, TheVibrationToggleSwitchesTheStoredSettingBackAndForth) {
  Tap("VibToggle");
  EXPECT_EQ(w.store().Get(ProgressKeys::kVib, 0), 1);
  EXPECT_FALSE(HapticFeedback::HapticsActive());
  Tap("VibToggle");
  EXPECT_EQ(w.store().Get(ProgressKeys::kVib, 0), 0);
  EXPECT_TRUE(HapticFeedback::HapticsActive());
}

TEST_F(ShippedPlay, TheBoughtPortalLeadsToASnowLevelThatTheSwordWins) {
  // The portal bought at its market: the trip starts from where the character stands.
  ASSERT_TRUE(WalkTo(Node("PortalIron").Position(), 5.0f));
  const Vec3 bought = Player().Position();
  Stock(1) = 150;
  Node("MarketPortal").SetActive(true);
  Tap("BuyPortal");
  w.RunFor(1.0f);
  ASSERT_TRUE(Node("Levels").ActiveInHierarchy());
  EXPECT_FALSE(Node("Home").ActiveInHierarchy());
  EXPECT_TRUE(Node("Snow").ActiveSelf());
  EXPECT_FALSE(Node("Prairie").ActiveSelf());
  EXPECT_LT(Vec3::Distance(Player().Position(), bought), 0.05f);

  // Eight stones; the nearest walked into and out of until it breaks: its three shed pieces
  // land on the start island.
  std::vector<SceneNode*> stones = Roots("Ressource");
  ASSERT_EQ(stones.size(), 8u);
  SceneNode* stone = stones.front();
  for (SceneNode* s : stones)
    if (Vec3::Distance(s->Position(), bought) < Vec3::Distance(stone->Position(), bought))
      stone = s;
  Ref<SceneNode> stoneRef = stone;
  const Vec3 at = stone->Position();
  for (int pass = 0; pass < 8 && stoneRef.Get(); ++pass) {
    WalkTo(at, 3.0f, 0.5f);
    WalkTo(at + Vec3(0, 0, at.z > 0 ? 2.5f : -2.5f), 3.0f);
  }
  EXPECT_TRUE(stoneRef.IsEmpty()) << "the stone did not break";
  w.RunFor(2.0f);
  EXPECT_EQ(Shed(RessourceManager::IRON_ORE), 3);
  EXPECT_EQ(FellOff(), 0);

  // The right bridge fed (its block hidden, as its unlock does): over its deck to its portal,
  // which releases the bridge's soldiers.
  const int worth = Node("BridgeR").GetComponent<Bridge>()->nbOfSoldier;
  Node("BridgeR").FindChild("Blok")->SetActive(false);
  ASSERT_TRUE(WalkTo({1.5f, 0, 6}, 6.0f));
  ASSERT_TRUE(WalkTo(Node("SoldierPortalR").Position(), 4.0f, 0.6f));
  w.Step();
  EXPECT_EQ(static_cast<int>(Roots("Soldier").size()), worth);

  // Into each enemy in turn: the sword strikes while the character stays in contact.
  for (const auto& enemy : Node("Ennemis").Children()) {
    const Ennemi& e = *enemy->GetComponent<Ennemi>();
    const double giveUp = Time::GameTime() + 30.0;
    while (!e.isDead && Time::GameTime() < giveUp) WalkTo(enemy->Position(), 0.25f, 0.5f);
    EXPECT_TRUE(e.isDead) << enemy->Name() << " still stands";
  }
  w.RunFor(1.0f);
  EXPECT_TRUE(Node("LevelComplete").ActiveInHierarchy());
  EXPECT_TRUE(Node("BtnNext").ActiveInHierarchy());
  EXPECT_GT(PlayerData::Instance()->life, 50.0f);
  EXPECT_FALSE(PlayerController::Instance()->IsDead());
  EXPECT_EQ(w.store().Get(ProgressKeys::kLevelDisplay, 0), 2);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Warning), 0);
}

TEST_F(ShippedPlay, ThePrairiesPilesChoppedWhereTheyStandShedNearlyAllOntoTheStartIsland) {
  EnterPrairie();
  ASSERT_TRUE(Node("Prairie").ActiveSelf());
  std::vector<Ref<SceneNode>> piles;
  for (SceneNode* pile : Roots("Ressource")) piles.push_back(pile);
  ASSERT_EQ(piles.size(), 8u);
  for (const Ref<SceneNode>& pile : piles)
    EXPECT_TRUE(ChopPile(*pile)) << "the pile at " << testing::PrintToString(pile->Position());
  w.RunFor(2.0f);
  EXPECT_EQ(Shed(RessourceManager::BROKEN_BRICK), 8 * 16);
  EXPECT_LE(FellOff(), 3);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
}

TEST_F(ShippedPlay, ThePrairiePortalLeadsToALevelWithItsPilesAndBridgeNeeds) {
  EnterPrairie();
  ExpectOnThePrairie();
  const std::vector<SceneNode*> piles = Roots("Ressource");
  EXPECT_EQ(piles.size(), 8u);
  for (const SceneNode* pile : piles) EXPECT_TRUE(pile->GetComponent<RessourceToFarm>());
  for (const char* bridge : {"BridgeL", "BridgeR"}) {
    EXPECT_GE(BridgeNeeds(bridge), 40) << bridge;
    EXPECT_LT(BridgeNeeds(bridge), 70) << bridge;
  }
  EXPECT_EQ(Text("Count0"), "0");
  ASSERT_EQ(w.analytics().Calls().size(), 3u);
  EXPECT_EQ(w.analytics().Calls()[1].eventName, "level_start");
  EXPECT_EQ(w.store().Get(ProgressKeys::kLevelDisplay, 0), 1);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
}

TEST_F(ShippedPlay, TheMainRoadGathersOpensABridgeWinsTheLevelAndBuildsTheCastleAtHome) {
  EnterPrairie();
  ExpectOnThePrairie();
  const char* bridge = CheaperBridge();
  const int needed = BridgeNeeds(bridge);

  // A pile chopped: its pieces fly; each walked over goes to the bag, the count row and the
  // store, with a floating text.
  ASSERT_TRUE(ChopNearestPile());
  EXPECT_EQ(Shed(RessourceManager::BROKEN_BRICK), 16);
  ASSERT_FALSE(LoosePieces().empty());
  const int before = BrokenBricksShown();
  WalkTo(LoosePieces().front()->Position(), 2.0f, 0.2f);
  const int shown = BrokenBricksShown();
  EXPECT_GT(shown, before);
  EXPECT_EQ(shown % 3, 0);
  EXPECT_EQ(BagPiecesShown(), std::min(shown, 20));
  EXPECT_GE(EarnTextsShown(), 1);
  EXPECT_EQ(w.store().Get(ProgressKeys::Item(RessourceManager::BROKEN_BRICK), 0), shown);

  // Enough for the bridge and, back home, the castle.
  GatherAtLeast(needed + 60);
  EXPECT_EQ(BagPiecesShown(), 20);

  // The cheaper bridge fed from the stock until it unlocks: its block goes, its bricks light.
  const MaterialRef dark =
      Below(bridge, {"Bloc of ressources", "Brick49"}).GetComponent<MeshRenderer>()->sharedMaterial;
  int paid = 0;
  ASSERT_TRUE(FeedBridge(bridge, 5.0f, paid)) << bridge << " asked for " << needed;
  EXPECT_EQ(paid, needed);
  w.RunFor(1.5f);
  EXPECT_FALSE(Below(bridge, {"Blok"}).ActiveSelf());
  for (const auto& brick : Below(bridge, {"Bloc of ressources"}).Children())
    EXPECT_NE(brick->GetComponent<MeshRenderer>()->sharedMaterial.Get(), dark.Get())
        << brick->Name() << " still dark";

  // Over the deck into its soldier portal: the soldiers its label promised.
  const int promised = std::stoi(Below(bridge, {"SoldierCount"}).GetComponent<TextLabel>()->text);
  const std::string portal = std::string("SoldierPortal") + bridge[6];
  ASSERT_TRUE(WalkInto(portal.c_str(), 4.0f, 0.6f));
  w.Step();
  EXPECT_EQ(static_cast<int>(Roots("Soldier").size()), promised);

  FightEveryEnemy();
  w.RunFor(1.0f);
  EXPECT_TRUE(Node("LevelComplete").ActiveInHierarchy());
  EXPECT_TRUE(Node("BtnNext").ActiveInHierarchy());
  EXPECT_EQ(FinishResults(), std::vector<std::string>{"win"});
  EXPECT_EQ(w.store().Get(ProgressKeys::kLevelDisplay, 0), 2);
  const int kept = BrokenBricksShown();

  // Next, tapped: home again with what was gathered and the level counter kept.
  Tap("BtnNext");
  w.Step();
  EXPECT_TRUE(Node("Home").ActiveInHierarchy());
  EXPECT_FALSE(Node("Levels").ActiveInHierarchy());
  EXPECT_FALSE(Node("LevelComplete").ActiveInHierarchy());
  EXPECT_EQ(BrokenBricksShown(), kept);
  EXPECT_EQ(w.store().Get(ProgressKeys::kLevelDisplay, 0), 2);

  // The castle's zone takes 60 until it stands, and the brick workshop's foundation appears.
  ASSERT_TRUE(WalkTo(Node("Castle").Position() + Vec3(4, 0, 0), 6.0f));
  w.RunFor(3.0f);
  EXPECT_TRUE(Below("Castle", {"Model"}).ActiveSelf());
  EXPECT_FALSE(Below("Castle", {"Foundation"}).ActiveSelf());
  EXPECT_TRUE(Below("BrickWorkshop", {"Foundation"}).ActiveSelf());
  EXPECT_EQ(BrokenBricksShown(), kept - 60);
  EXPECT_EQ(w.store().Get(ProgressKeys::Building(0), 0), 1);
  EXPECT_EQ(w.store().Get(ProgressKeys::BuildingDeploy(1), 0), 1);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Warning), 0);
}

TEST_F(ShippedPlay, TheEnemiesKillAFleeingCharacterAndOnlyTheNextButtonShows) {
  EnterPrairie();
  const char* bridge = CheaperBridge();
  GatherAtLeast(BridgeNeeds(bridge));
  int paid = 0;
  ASSERT_TRUE(FeedBridge(bridge, 5.0f, paid));
  w.RunFor(1.5f);

  // Over the deck and past its soldier portal, wide of it, so no soldier fights.
  const float side = Node(bridge).Position().z;
  ASSERT_TRUE(WalkTo({-5.5f, 0, side}, 6.0f));
  ASSERT_TRUE(WalkTo({-6.5f, 0, side * 0.5f}, 2.0f));
  ASSERT_TRUE(Roots("Soldier").empty());

  // Each enemy touched, which sets it chasing the character.
  for (const auto& enemy : Node("Ennemis").Children()) {
    const Ennemi& e = *enemy->GetComponent<Ennemi>();
    const double giveUp = Time::GameTime() + 4.0;
    while (!e.isFocus && Time::GameTime() < giveUp) WalkTo(enemy->Position(), 0.1f, 1.2f);
    ASSERT_TRUE(e.isFocus) << enemy->Name() << " was not woken";
  }

  // Then fled round the arena at half deflection, just slower than the enemies: they stay
  // behind the character and strike its back while the sword, facing the way, never reaches
  // them.
  const Vec3 centre = Node("ArenaIsland").Position();
  const float radius = 7.0f;
  const double giveUp = Time::GameTime() + 40.0;
  PlayerController& player = *PlayerController::Instance();
  while (!player.IsDead() && Time::GameTime() < giveUp) {
    Vec3 out = Player().Position() - centre;
    out.y = 0;
    const float off = radius - out.Length();
    out = out.Normalized();
    Vec3 way = Vec3(-out.z, 0, out.x) + out * (0.5f * off);
    way = way.Normalized() * 0.5f;
    finger.Hold({way.z, -way.x});
    w.Step();
  }
  ASSERT_TRUE(player.IsDead()) << "life " << PlayerData::Instance()->life;
  int standing = 0;
  for (const auto& enemy : Node("Ennemis").Children())
    standing += !enemy->GetComponent<Ennemi>()->isDead;
  EXPECT_GT(standing, 0);

  // Dead: the death animation, no walking on a held stick, Next alone, the loss reported once.
  EXPECT_TRUE(Below("Player", {"Model"}).GetComponent<AnimParams>()->GetBool("death"));
  const Vec3 fell = Player().Position();
  w.RunFor(1.0f);
  finger.Release();
  w.Step();
  EXPECT_LT(Vec3::Distance(Player().Position(), fell), 0.05f);
  EXPECT_TRUE(Node("BtnNext").ActiveInHierarchy());
  EXPECT_FALSE(Node("LevelComplete").ActiveInHierarchy());
  EXPECT_EQ(FinishResults(), std::vector<std::string>{"lose"});
  EXPECT_EQ(w.store().Get(ProgressKeys::kLevelDisplay, 0), 1);

  Tap("BtnNext");
  w.Step();
  EXPECT_TRUE(Node("Home").ActiveInHierarchy());
  EXPECT_FALSE(Node("Levels").ActiveInHierarchy());
  EXPECT_FALSE(Node("BtnNext").ActiveInHierarchy());
  EXPECT_EQ(FinishResults(), std::vector<std::string>{"lose"});
  EXPECT_EQ(w.store().Get(ProgressKeys::kLevelDisplay, 0), 1);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
}

TEST_F(ShippedPlay, TheEndZoneLeftBeforeVictoryTakesTheCharacterHomeWithWhatItGathered) {
  EnterPrairie();
  ASSERT_TRUE(ChopNearestPile());
  PickUpLoosePieces();
  const int gathered = BrokenBricksShown();
  EXPECT_GT(gathered, 0);
  ASSERT_TRUE(WalkInto("EndZoneStart", 5.0f, 0.5f));
  w.Step();
  EXPECT_TRUE(Node("Home").ActiveInHierarchy());
  EXPECT_FALSE(Node("Levels").ActiveInHierarchy());
  EXPECT_FALSE(Node("BtnNext").ActiveInHierarchy());
  EXPECT_EQ(BrokenBricksShown(), gathered);
  EXPECT_EQ(FinishResults(), std::vector<std::string>{});
  EXPECT_EQ(w.store().Get(ProgressKeys::kLevelDisplay, 0), 1);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
}

TEST(ShippedRestart, AFinishedHomeShowsEveryModelTheOpenPortalAndNoFence) {
  GameWorld w;
  for (int k = 0; k < 4; ++k) {
    w.store().Set(ProgressKeys::Building(k), 1);
    if (k > 0) w.store().Set(ProgressKeys::BuildingDeploy(k), 1);
  }
  w.store().Set(ProgressKeys::kPortalIron, 1);
  w.Load("Game");
  w.Step();
  for (const char* name : {"Castle", "BrickWorkshop", "IronWorkshop", "Forge"}) {
    const SceneNode& building = *w.engine().FindNode(name);
    EXPECT_FALSE(building.FindChild("Foundation")->ActiveSelf()) << name;
    EXPECT_TRUE(building.FindChild("Model")->ActiveSelf()) << name;
    EXPECT_TRUE(building.FindChild("Title")->ActiveSelf()) << name;
  }
  const SceneNode& portal = *w.engine().FindNode("PortalIron");
  EXPECT_EQ(portal.Tag(), "PortalIronOre");
  EXPECT_FALSE(portal.FindChild("LockGroup")->FindChild("Lock")->ActiveSelf());
  EXPECT_TRUE(portal.FindChild("Ring")->ActiveSelf());
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Warning), 0);
}

}  // namespace
