// The character's zone contacts as a player meets them on a trip: pieces picked up, deliveries
// into buildings and bridges on the shared timer, markets opened and closed by built buildings,
// the portals' zoom and level start (the first trip asked for is the one taken), the end zone
// and the Next button bringing the character home, and the spare spawners.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/construction/bridge.h"
#include "game/resources/player_bag.h"
#include "game/resources/player_controller.h"
#include "game/resources/player_data.h"
#include "platform/core/random.h"
#include "platform/input/virtual_joystick.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "platform/services/haptic_feedback.h"
#include "platform/ui/anim_params.h"
#include "platform/ui/camera.h"
#include "platform/ui/particle_effect.h"
#include "platform/ui/text_label.h"
#include "tests/game/support/market_scene.h"

namespace {

constexpr float kStep = 0.02f;  // frames of one physics step each
constexpr Vec3 kPortalBrick{10, 0, -8};
constexpr Vec3 kPortalIron{10, 0, 8};
constexpr Vec3 kBridgeZone{1.5f, 0, -6};  // the centre of BridgeL's zone
constexpr Vec3 kEndZone{10, 0, 4};

// A trip of the fixture, played through the character's node; haptics start clear.
class Play {
 public:
  explicit Play(MarketSceneOptions options = {}) : game(std::move(options)) {
    HapticFeedback::Reset();
  }
  ~Play() { HapticFeedback::Reset(); }

  // Loads the scene (set the store first) and runs its first frame.
  void Load() { game.Load(); }

  GameWorld& world() { return game.world; }
  MarketScene& scene() { return *game.scene; }
  SceneNode& Player() { return scene().Node("Player"); }
  PlayerBag& Bag() { return *scene().Node("Bag").GetComponent<PlayerBag>(); }
  bool Shown(const char* name) { return scene().Node(name).ActiveInHierarchy(); }
  float FieldOfView() { return Camera::Main()->fieldOfView; }

  // Puts the character at `at` (a move of its node), for the next frame's contacts.
  void MoveTo(Vec3 at) { Player().SetPosition(at); }
  // Walks the character straight to `to` at 6 units per second, one frame of 1/60 s at a time;
  // stops early after a frame at which `until` holds.
  void WalkTo(Vec3 to, const std::function<bool()>& until = {}) {
    for (;;) {
      const Vec3 from = Player().Position();
      const Vec3 d = to - from;
      const float left = d.Length();
      const float stride = 6.0f * TestWorld::kFrame;
      MoveTo(left <= stride ? to : from + d * (stride / left));
      world().Step();
      if (left <= stride || (until && until())) return;
    }
  }
  // Walks the character to `to` with the joystick, aimed at `to` before each frame, and lets go
  // within 0.15 of it.
  void StickTo(Vec3 to) {
    VirtualJoystick& stick = *scene().Node("Joystick").GetComponent<VirtualJoystick>();
    for (int frame = 0;; ++frame) {
      ASSERT_LT(frame, 600) << "the walk to " << testing::PrintToString(to) << " never ends";
      const Vec3 d = to - Player().Position();
      const float left = Vec3(d.x, 0, d.z).Length();
      if (left < 0.15f) break;
      stick.SetInput({d.z / left, -d.x / left});
      world().Step();
    }
    stick.SetInput({0, 0});
    world().Step();
  }
  // From home into the prairie level through its portal: the zoom in, the arrival, and the
  // bag's reset 0.1 s after its first frame.
  void TripToThePrairie() {
    WalkTo(kPortalBrick);
    world().RunFor(0.6f);
    ASSERT_TRUE(Shown("Levels"));
  }

  // Root nodes of that name: the flying pieces of a type, the fog bursts.
  std::vector<SceneNode*> Roots(const std::string& name) {
    std::vector<SceneNode*> out;
    for (const auto& root : world().engine().Roots())
      if (root->Name() == name && !root->MarkedForRemoval()) out.push_back(root.get());
    return out;
  }
  // The floating "+" texts under the HUD.
  std::vector<std::string> EarnTexts() {
    std::vector<std::string> out;
    for (const auto& child : scene().Node("HUD").Children())
      if (child->Name() == "EarnText") out.push_back(child->GetComponent<TextLabel>()->text);
    return out;
  }
  int LevelStarts() {
    int starts = 0;
    for (const auto& call : world().analytics().Calls()) starts += call.eventName == "level_start";
    return starts;
  }
  int Heavies() {
    int n = 0;
    for (HapticPulse p : HapticFeedback::Recorded()) n += p == HapticPulse::Heavy;
    return n;
  }
  int Errors() { return world().log.CountLevel(LogLevel::Error); }

  MarketGame game;
};

// ---- Pickups ----

struct PickupCase {
  const char* name;
  const char* type;  // the piece's RessourceToPick type (JSON)
  int additioner;    // stored harvest bonus
  int bag;           // the bag's count after the pickup
  int position;      // the inventory entry that gains (-1: none does)
  int owned;         // its quantity after the pickup
  const char* earn;  // the floating text
};
void PrintTo(const PickupCase& c, std::ostream* os) {
  *os << c.name;
}

class Pickups : public testing::TestWithParam<PickupCase> {};

// The character walks into a piece: the piece flies to where the character stood at contact and
// is removed on arrival; the bag, the inventory (stored) and the "+" text show the gain.
TEST_P(Pickups, ThePieceFliesToTheCharacterAndTheGainShows) {
  const PickupCase& c = GetParam();
  Play play({.roots = PieceJson("Piece", c.type, {11, 0, 0})});
  play.world().store().Set("additioner", c.additioner);
  play.Load();
  SceneNode& piece = play.scene().Node("Piece");
  const Collider& box = *piece.GetComponent<Collider>();
  Vec3 contact = play.Player().Position();
  for (int frame = 0; box.Enabled(); ++frame) {
    ASSERT_LT(frame, 60) << "no pickup";
    contact = contact + Vec3(-0.1f, 0, 0);
    play.MoveTo(contact);
    play.world().Step();
  }

  EXPECT_EQ(play.Bag().resCount, c.bag);
  EXPECT_EQ(play.scene().Label("Count0").text, std::to_string(c.bag));
  for (int at = 0; at < 4; ++at)
    EXPECT_EQ(play.scene().Quantity(static_cast<std::size_t>(at)), at == c.position ? c.owned : 0)
        << "inventory entry " << at;
  if (c.position >= 0) {
    const int type =
        static_cast<int>(play.scene().inventory().ressourceItems[c.position].idRessource);
    EXPECT_EQ(play.world().store().Get("Item" + std::to_string(type)), c.owned);
  }
  EXPECT_EQ(play.EarnTexts(), std::vector<std::string>{c.earn});
  EXPECT_EQ(play.Heavies(), 1);

  // The flight of 0.3 s, 18 frames from the contact's on: halfway 8 frames after it, at the
  // contact point after 17, removed as the tween completes.
  const Ref<SceneNode> flying(&piece);
  const Vec3 start = {11, 0, 0};
  play.world().Steps(8);
  ASSERT_NE(flying.Get(), nullptr);
  EXPECT_LT((flying.Get()->Position() - (start + (contact - start) * 0.5f)).Length(), 1e-4f);
  play.world().Steps(9);
  ASSERT_NE(flying.Get(), nullptr);
  EXPECT_LT((flying.Get()->Position() - contact).Length(), 1e-4f);
  play.world().Step();
  EXPECT_EQ(flying.Get(), nullptr);
  EXPECT_EQ(play.Errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Pickups,
    testing::Values(PickupCase{"BrokenBrickWithoutBonus", R"("BROKEN_BRICK")", 0, 3, 0, 3, "+1"},
                    // 20 additions of 3 pieces to the bag, 20 units to the inventory.
                    PickupCase{"IronOreWithBonusTwo", R"("IRON_ORE")", 2, 60, 2, 20, "+3"},
                    PickupCase{"BrickGivesNothing", R"("BRICK")", 0, 0, 1, 0, "+1"},
                    // A type the inventory does not hold: the bag and the text as for any piece.
                    PickupCase{"StoneHasNoInventoryEntry", R"("STONE")", 2, 6, -1, 0, "+3"},
                    // 2^31 + 2 additions made at once, both counts saturated.
                    PickupCase{"TheLargestBonus", R"("BROKEN_BRICK")", INT_MAX, INT_MAX, 0, INT_MAX,
                               "+2147483647"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TwoReportsCase {
  const char* name;
  MarketSceneOptions options;
};
void PrintTo(const TwoReportsCase& c, std::ostream* os) {
  *os << c.name;
}

class TwoReports : public testing::TestWithParam<TwoReportsCase> {};

// Two contacts of one piece begin in the same step: one pickup.
TEST_P(TwoReports, OfOnePieceInOneStepGiveOnePickup) {
  Play play(GetParam().options);
  play.Load();
  play.MoveTo({11, 0, 0});
  play.world().Step();
  play.world().RunFor(0.5f);
  EXPECT_EQ(play.scene().Quantity(0), 3);
  EXPECT_EQ(play.Bag().resCount, 3);
  EXPECT_EQ(play.EarnTexts().size(), 1u);
  EXPECT_EQ(play.Heavies(), 1);
  EXPECT_EQ(play.world().engine().FindNode("Piece"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TwoReports,
    testing::Values(TwoReportsCase{"TheCharacterHasTwoColliders",
                                   {.playerComponents = R"({"class": "SphereCollider", "fields": {
                           "radius": 0.5, "center": [0, 0.3, 0]}})",
                                    .roots = PieceJson("Piece", R"("BROKEN_BRICK")", {11, 0, 0})}},
                    TwoReportsCase{
                        "ThePieceHasTwoColliders",
                        {.roots = PieceJson("Piece", R"("BROKEN_BRICK")", {11, 0, 0}, 2)}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Deliveries ----

// In the castle's zone with steps of 0.02 s: every step takes one unit (0.02 >= 0.015) and sends
// one broken brick flying from the character into the zone, until the stock is empty.
TEST(Deliveries, ABuildingZoneTakesOneUnitAtEveryStep) {
  Play play;
  play.world().store().Set("Item0", 10);
  play.Load();
  play.MoveTo({-4, 0, -9});
  std::vector<int> stock, flights;
  for (int step = 0; step < 14; ++step) {
    play.world().Step(kStep);
    stock.push_back(play.scene().Quantity(0));
    flights.push_back(static_cast<int>(play.Roots("BrokenBrick").size()));
  }
  EXPECT_EQ(stock, (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(flights, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10, 10}));
  EXPECT_EQ(play.world().store().Get("Item0"), 0);
  EXPECT_EQ(play.world().store().Get("BuildingQuantity0"), 10);
  EXPECT_EQ(
      play.scene().Node("Building0").GetComponent<Building>()->ressourcesNeededs[0].actualQuantity,
      10);
  EXPECT_EQ(play.Heavies(), 10);
  EXPECT_EQ(play.Errors(), 0);
}

TEST(Deliveries, APieceFliesIntoTheBuildingsZoneIsHiddenThereAndRemovedAfterThreeSeconds) {
  Play play;
  play.world().store().Set("Item0", 1);
  play.Load();
  play.MoveTo({-4, 0, -9});
  play.world().Step(kStep);
  ASSERT_EQ(play.Roots("BrokenBrick").size(), 1u);
  const Ref<SceneNode> piece(play.Roots("BrokenBrick")[0]);
  EXPECT_FALSE(piece.Get()->GetComponent<Collider>()->Enabled());
  play.world().RunFor(0.25f);
  // At the zone's node, the building's origin.
  EXPECT_LT((piece.Get()->Position() - Vec3(-8, 0, -9)).Length(), 1e-4f);
  EXPECT_FALSE(piece.Get()->ActiveSelf());
  play.world().RunFor(2.7f);
  EXPECT_NE(piece.Get(), nullptr);
  play.world().RunFor(0.1f);
  EXPECT_EQ(piece.Get(), nullptr);
}

// On a bridge with steps of 0.02 s the timer reads 0.02, 0.04 (waits), 0.06, 0.08, just under
// 0.1 (delivers, left as it is by the remainder of 0.1), just under 0.12 (delivers, wraps to just
// under 0.02), just under 0.04 (waits), and so on: four steps in five deliver.
TEST(Deliveries, ABridgeTakesAUnitInFourStepsOutOfFive) {
  Play play;
  play.world().store().Set("Item0", 40);
  play.Load();
  play.TripToThePrairie();
  HapticFeedback::Reset();
  play.MoveTo(kBridgeZone);
  std::string pattern;
  int before = play.scene().Quantity(0);
  for (int step = 0; step < 17; ++step) {
    play.world().Step(kStep);
    pattern += play.scene().Quantity(0) < before ? '1' : '0';
    before = play.scene().Quantity(0);
  }
  EXPECT_EQ(pattern, "00111101111011110");
  EXPECT_EQ(play.scene().Quantity(0), 28);
  EXPECT_EQ(play.world().store().Get("Item0"), 28);
  EXPECT_EQ(play.Bag().resCount, -12);
  EXPECT_EQ(play.scene().Label("BridgeNeeded").text, "8");
  EXPECT_EQ(play.Roots("BrokenBrick").size(), 12u);
  EXPECT_EQ(play.Heavies(), 12);
  EXPECT_EQ(play.Errors(), 0);
}

// The stock decides: with an empty bag the bridge still takes a unit, the bag goes to -1.
TEST(Deliveries, ABridgeIsFedFromTheStockWhileTheBagIsEmpty) {
  Play play;
  play.world().store().Set("Item0", 5);
  play.Load();
  play.TripToThePrairie();
  ASSERT_EQ(play.Bag().resCount, 0);
  play.MoveTo(kBridgeZone);
  play.world().Steps(3, kStep);
  EXPECT_EQ(play.scene().Quantity(0), 4);
  EXPECT_EQ(play.world().store().Get("Item0"), 4);
  EXPECT_EQ(play.Bag().resCount, -1);
  EXPECT_EQ(play.scene().Label("Count0").text, "-1");
  EXPECT_EQ(play.scene().Label("BridgeNeeded").text, "19");
  // The bag's type flies to the bridge's node with its collider as the template has it.
  ASSERT_EQ(play.Roots("BrokenBrick").size(), 1u);
  const Ref<SceneNode> piece(play.Roots("BrokenBrick")[0]);
  EXPECT_TRUE(piece.Get()->GetComponent<Collider>()->Enabled());
  play.MoveTo({5, 0, -6});
  play.world().RunFor(0.25f);
  EXPECT_LT((piece.Get()->Position() - Vec3(-3, 0, -6)).Length(), 1e-4f);
  EXPECT_FALSE(piece.Get()->ActiveSelf());
}

TEST(Deliveries, ABuiltBridgeTakesNothing) {
  Play play;
  play.world().store().Set("Item0", 100);
  play.Load();
  play.TripToThePrairie();
  play.MoveTo(kBridgeZone);
  play.world().RunFor(1.0f, kStep);
  const Bridge& bridge = *play.scene().Node("BridgeL").GetComponent<Bridge>();
  ASSERT_TRUE(bridge.isBuild);
  EXPECT_FALSE(play.Shown("LabelPanel"));
  EXPECT_EQ(play.scene().Quantity(0), 80);
  const int flights = static_cast<int>(play.Roots("BrokenBrick").size());
  const int heavies = play.Heavies();
  play.world().RunFor(1.0f, kStep);
  EXPECT_EQ(play.scene().Quantity(0), 80);
  EXPECT_EQ(play.Bag().resCount, -20);
  EXPECT_EQ(bridge.ressourceStocked, 20);
  EXPECT_EQ(static_cast<int>(play.Roots("BrokenBrick").size()), flights);
  EXPECT_EQ(play.Heavies(), heavies);
}

// ---- Markets of built buildings ----

struct MarketCase {
  const char* name;
  int index;          // the building's place in the chain
  float z;            // where its zone is
  bool built;         // stored as built
  const char* panel;  // the market its zone opens (nullptr: none)
};
void PrintTo(const MarketCase& c, std::ostream* os) {
  *os << c.name;
}

class ZoneMarkets : public testing::TestWithParam<MarketCase> {};

TEST_P(ZoneMarkets, OpenOnEnteringABuiltBuildingsZoneAndCloseOnLeaving) {
  const MarketCase& c = GetParam();
  const char* const panels[] = {"MarketCastle", "MarketBricks", "MarketIronOre", "MarketPortal"};
  Play play;
  if (c.built) {
    play.world().store().Set("Building" + std::to_string(c.index), 1);
    play.world().store().Set("BuildingDeploy" + std::to_string(c.index), 1);
  }
  play.Load();
  play.StickTo({0, 0, c.z});
  play.StickTo({-4, 0, c.z});
  for (const char* panel : panels)
    EXPECT_EQ(play.Shown(panel), c.panel && std::string(c.panel) == panel) << panel << " inside";
  play.StickTo({0, 0, c.z});
  for (const char* panel : panels) EXPECT_FALSE(play.Shown(panel)) << panel << " outside";
  EXPECT_EQ(play.Errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Buildings, ZoneMarkets,
                         testing::Values(MarketCase{"Castle", 0, -9, true, "MarketCastle"},
                                         MarketCase{"BrickWorkshop", 1, -3, true, "MarketBricks"},
                                         MarketCase{"IronWorkshop", 2, 3, true, "MarketIronOre"},
                                         MarketCase{"ForgeOpensNothing", 3, 9, true, nullptr},
                                         MarketCase{"UnbuiltCastleOpensNothing", 0, -9, false,
                                                    nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ZoneMarkets, TheLockedPortalShowsItsMarketWhileTheCharacterStandsInIt) {
  Play play;
  play.Load();
  play.StickTo(kPortalIron);
  EXPECT_TRUE(play.Shown("MarketPortal"));
  play.StickTo({14, 0, 8});
  EXPECT_FALSE(play.Shown("MarketPortal"));
}

// ---- Portals ----

struct PortalCase {
  const char* name;
  Vec3 portal;
  bool bought;  // the iron-ore portal stored as bought
  RessourceType ressource;
  const char* terrain;
};
void PrintTo(const PortalCase& c, std::ostream* os) {
  *os << c.name;
}

class Portals : public testing::TestWithParam<PortalCase> {};

TEST_P(Portals, ZoomInSwitchToTheLevelStartItAndZoomOut) {
  const PortalCase& c = GetParam();
  Play play;
  if (c.bought) play.world().store().Set("PortalIron", 1);
  play.Load();
  play.WalkTo(c.portal);
  std::vector<float> in{play.FieldOfView()};
  ASSERT_LT(in[0], 60.0f) << "the zoom starts at the contact";
  while (play.Shown("Home")) {
    play.world().Step();
    in.push_back(play.FieldOfView());
    ASSERT_LT(in.size(), 40u) << "no arrival";
  }
  // From 60 down to 2 within 0.4 s: 24 frames, the last one the arrival's.
  EXPECT_LE(in.size(), 25u);
  for (std::size_t i = 1; i + 1 < in.size(); ++i) EXPECT_LT(in[i], in[i - 1]) << "frame " << i;
  EXPECT_NEAR(in[in.size() - 2], 2.0f, 1e-4f);
  EXPECT_TRUE(play.Shown("Levels"));
  play.world().Step();
  EXPECT_TRUE(play.Shown(c.terrain));
  EXPECT_EQ(play.Bag().currentRessource, c.ressource);
  EXPECT_EQ(play.LevelStarts(), 1);
  play.world().RunFor(0.4f);
  EXPECT_NEAR(play.FieldOfView(), 60.0f, 1e-4f);
  EXPECT_EQ(play.Errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Portals,
                         testing::Values(PortalCase{"Prairie", kPortalBrick, false,
                                                    RessourceManager::BROKEN_BRICK, "Prairie"},
                                         PortalCase{"BoughtSnow", kPortalIron, true,
                                                    RessourceManager::IRON_ORE, "Neige"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SecondTripCase {
  const char* name;
  int bricks;       // stored bricks
  bool bought;      // the iron-ore portal stored as bought
  Vec3 secondAt;    // where the character goes during the zoom
  bool buysPortal;  // and presses the portal market's button there
};
void PrintTo(const SecondTripCase& c, std::ostream* os) {
  *os << c.name;
}

class SecondTrips : public testing::TestWithParam<SecondTripCase> {};

// A trip asked for during the zoom of another would zoom and arrive a second time: the first
// trip asked for in the scene is the one taken, and later ones do nothing.
TEST_P(SecondTrips, DuringTheZoomAreIgnored) {
  const SecondTripCase& c = GetParam();
  Play play;
  play.world().store().Set("Item1", c.bricks);
  if (c.bought) play.world().store().Set("PortalIron", 1);
  play.Load();
  play.MoveTo(kPortalBrick);
  play.world().Step();
  std::vector<float> views{play.FieldOfView()};
  play.world().Steps(6);
  play.MoveTo({14, 0, 0});
  play.world().Step();
  play.MoveTo(c.secondAt);
  play.world().Step();
  if (c.buysPortal) play.scene().Press("BuyPortal");
  for (int frame = 0; frame < 60; ++frame) {
    views.push_back(play.FieldOfView());
    play.world().Step();
  }
  // One zoom in to 2 and one zoom out to 60: the view goes down, then up, then stays.
  std::vector<int> moves;
  for (std::size_t i = 1; i < views.size(); ++i) {
    if (views[i] == views[i - 1]) continue;
    const int move = views[i] > views[i - 1] ? 1 : -1;
    if (moves.empty() || moves.back() != move) moves.push_back(move);
  }
  EXPECT_EQ(moves, (std::vector<int>{-1, 1}));
  EXPECT_NEAR(play.FieldOfView(), 60.0f, 1e-4f);
  EXPECT_EQ(play.LevelStarts(), 1);
  EXPECT_TRUE(play.Shown("Prairie"));
  EXPECT_FALSE(play.Shown("Neige"));
  EXPECT_EQ(play.Bag().currentRessource, RessourceManager::BROKEN_BRICK);
  if (c.buysPortal) {
    // The purchase itself goes through.
    EXPECT_EQ(play.scene().Quantity(1), c.bricks - 150);
    EXPECT_EQ(play.world().store().Get("PortalIron"), 1);
  }
  EXPECT_EQ(play.Errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SecondTrips,
    testing::Values(SecondTripCase{"ThePortalEnteredAgain", 0, false, kPortalBrick, false},
                    SecondTripCase{"TheOtherPortal", 0, true, kPortalIron, false},
                    SecondTripCase{"ThePortalsPurchase", 200, false, kPortalIron, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Going home ----

// The end zone loads "Game" again: everything starts afresh from the store, and a trip can be
// taken again.
TEST(GoingHome, TheEndZoneReloadsTheGameScene) {
  Play play({.roots = PieceJson("Piece", R"("BROKEN_BRICK")", {12, 0, -4})});
  play.Load();
  play.WalkTo(kPortalBrick);  // past the piece
  play.world().RunFor(0.6f);
  ASSERT_EQ(play.scene().Quantity(0), 3);
  const Ref<PlayerController> before(PlayerController::Instance());
  play.WalkTo(kEndZone, [&] { return before.Get() == nullptr; });
  ASSERT_EQ(before.Get(), nullptr) << "no reload";
  play.world().Step();  // the new scene's first frame
  EXPECT_EQ(play.world().engine().SceneName(), "Game");
  EXPECT_TRUE(play.Shown("Home"));
  EXPECT_FALSE(play.Shown("Levels"));
  EXPECT_EQ(play.Player().Position(), Vec3(14, 0, 0));
  EXPECT_FALSE(play.Player().GetComponent<CapsuleCollider>()->IsTrigger());
  EXPECT_EQ(play.scene().Quantity(0), 3);
  play.WalkTo(kPortalBrick);
  play.world().RunFor(0.6f);
  EXPECT_TRUE(play.Shown("Levels"));
  EXPECT_EQ(play.LevelStarts(), 2);
  EXPECT_EQ(play.Errors(), 0);
}

// A second fatal hit does nothing more; the Next button, bound to TeleportToHome, takes the
// character home.
TEST(GoingHome, AfterTheDeathTheNextButtonLoadsTheGameScene) {
  Play play;
  play.Load();
  play.TripToThePrairie();
  PlayerData& data = *play.Player().GetComponent<PlayerData>();
  data.TakeDamage(150);
  data.TakeDamage(150);
  EXPECT_TRUE(PlayerController::Instance()->IsDead());
  EXPECT_TRUE(play.scene().Node("Model").GetComponent<AnimParams>()->GetBool("death"));
  EXPECT_EQ(play.world().log.CountContaining(LogLevel::Info, "Fail! Level : "), 1);
  EXPECT_EQ(HapticFeedback::Recorded(), std::vector<HapticPulse>{HapticPulse::Failure});
  play.world().RunFor(0.6f);
  ASSERT_TRUE(play.Shown("BtnNext"));
  play.scene().Press("BtnNext");
  EXPECT_TRUE(play.Shown("Home"));
  EXPECT_FALSE(play.Shown("BtnNext"));
  EXPECT_FALSE(PlayerController::Instance()->IsDead());
  EXPECT_EQ(play.Errors(), 0);
}

// ---- The fields a scene sets ----

TEST(ControllerFields, TheSceneSetsEveryTunedFieldByItsName) {
  Play play;
  play.Load();
  const PlayerController& c = *PlayerController::Instance();
  EXPECT_EQ(c.templateLog.Path(), "Prefabs/Pieces/Log");
  EXPECT_EQ(c.templateBrick.Path(), "Prefabs/Pieces/Brick");
  EXPECT_EQ(c.templateParticleFog.Path(), "Prefabs/FX/Fog");
  EXPECT_EQ(c.playerBag.Get(), &play.Bag());
  EXPECT_EQ(c.templateLogToDrop.Path(), "Prefabs/Pieces/Log");
  EXPECT_EQ(c.levelManager.Get(), play.scene().Node("LevelManager").GetComponent<LevelManager>());
  EXPECT_EQ(c.animator.Get(), play.scene().Node("Model").GetComponent<AnimParams>());
  EXPECT_EQ(c.playerMovement.Get(), play.Player().GetComponent<PlayerMovement>());
  EXPECT_EQ(c.portalBrick.Get(), &play.scene().Node("PortalBrick"));
  EXPECT_EQ(c.portalIron.Get(), &play.scene().Node("PortalIron"));
  EXPECT_EQ(c.home.Get(), &play.scene().Node("Home"));
  EXPECT_EQ(c.levels.Get(), &play.scene().Node("Levels"));
  EXPECT_EQ(c.posStart.Get(), &play.Player());
}

// The remembered zones, the flags and the timer are the controller's own: a scene that sets one
// does not load.
TEST(ControllerFields, TheControllersOwnStateIsRefused) {
  for (const char* field : {R"("currentBuilding": "home")", R"("currentBridge": "home")",
                            R"("isAttack": true)", R"("isDead": true)", R"("elapsed": 1)"}) {
    GameWorld w;
    std::string text = MarketSceneText();
    const std::string at = R"("playerBag": "bag")";
    text.replace(text.find(at), at.size(), at + ", " + field);
    SceneBuilder builder(w.engine());
    std::string error;
    EXPECT_FALSE(ReadSceneText(builder, text, "scene", error)) << field;
    const std::string name = std::string(field).substr(0, std::string(field).find(':'));
    EXPECT_NE(error.find("unknown field " + name), std::string::npos) << error;
  }
}

// ---- Spare spawners ----

TEST(SpareSpawners, ALogIsThrownFromARandomPointBesideIt) {
  Play play;
  play.Load();
  const Vec3 at{2, 1, 3};
  Random::Seed(11);
  Vec3 offset;
  offset.x = static_cast<float>(Random::Range(0, 2));
  offset.y = static_cast<float>(Random::Range(0, 2));
  offset.z = static_cast<float>(Random::Range(0, 2));
  Random::Seed(11);
  PlayerController::Instance()->SpawnLogToPick(at);
  ASSERT_EQ(play.Roots("Fog").size(), 1u);
  const Ref<SceneNode> fog(play.Roots("Fog")[0]);
  EXPECT_EQ(fog.Get()->Position(), at);
  EXPECT_EQ(fog.Get()->GetComponent<ParticleEffect>()->PlayCount(), 1);
  ASSERT_EQ(play.Roots("Log").size(), 1u);
  SceneNode& log = *play.Roots("Log")[0];
  EXPECT_EQ(log.Position(), at);
  const float distance = offset.Length();
  const Vec3 expected = distance > 0
                            ? offset * (-1.0f / distance) * (2.0f * (1.0f - distance / 200.0f))
                            : Vec3(0, 2, 0);
  const Vec3 pushed = log.GetComponent<Rigidbody>()->PendingForce();
  EXPECT_LT((pushed - expected).Length(), 1e-5f) << "offset " << testing::PrintToString(offset);
  play.world().RunFor(1.0f);
  EXPECT_EQ(fog.Get(), nullptr);
  EXPECT_EQ(play.Roots("Log").size(), 1u);
}

TEST(SpareSpawners, ABrickGetsABodyAndIsPushedStraightUp) {
  Play play;
  play.Load();
  const Vec3 at{-2, 0.5f, 1};
  Random::Seed(5);
  for (int i = 0; i < 3; ++i) Random::Range(0, 1);
  const int next = Random::Range(0, 1000);
  Random::Seed(5);
  PlayerController::Instance()->SpawnBrickToPick(at);
  EXPECT_EQ(Random::Range(0, 1000), next) << "three draws";
  ASSERT_EQ(play.Roots("Fog").size(), 1u);
  ASSERT_EQ(play.Roots("Brick").size(), 1u);
  const SceneNode& brick = *play.Roots("Brick")[0];
  EXPECT_EQ(brick.Position(), at);
  const Rigidbody& body = *brick.GetComponent<Rigidbody>();
  EXPECT_FALSE(body.IsKinematic());
  EXPECT_EQ(body.PendingForce(), Vec3(0, 1, 0));
}

}  // namespace
