// The bridges of an expedition level, judged as a player sees them: which bricks are lit, what
// the label reads, the label panel and the block, and the bounce of the unlocked bridge. The
// deliveries call Bridge::AddRessource, the operation the character's bridge zone calls once per
// delivered unit.

#include "game/construction/bridge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "platform/core/random.h"
#include "platform/ui/mesh_renderer.h"
#include "platform/ui/text_label.h"
#include "tests/game/construction/bridge_fixture.h"
#include "tests/support/near.h"

namespace {

const Vec3 kScale{2, 1, 2};  // the fixture bridge's local scale

// The bridge's scale in this frame and the frames that follow, `frames` in all.
std::vector<Vec3> ScalesFromNow(GameWorld& w, const BridgeView& v, int frames) {
  std::vector<Vec3> scales{v.Scale()};
  for (int i = 1; i < frames; ++i) {
    w.Step();
    scales.push_back(v.Scale());
  }
  return scales;
}

// One bounce that began in the first frame of `scales`: the scale grows for about 0.3 s to 1.1
// times the bridge's scale, comes back in about 0.2 s to exactly that scale and stays.
void ExpectOneBounce(const std::vector<Vec3>& scales) {
  ASSERT_GT(scales.size(), 40u);
  const auto peak =
      std::max_element(scales.begin(), scales.end(), [](Vec3 a, Vec3 b) { return a.x < b.x; }) -
      scales.begin();
  EXPECT_GT(scales[0].x, kScale.x) << "the bounce has begun";
  for (std::ptrdiff_t i = 1; i <= peak; ++i)
    EXPECT_GT(scales[i].x, scales[i - 1].x) << "growing at frame " << i;
  EXPECT_THAT(scales[peak], Vec3Near(kScale * 1.1f));
  const auto back = std::find(scales.begin(), scales.end(), kScale) - scales.begin();
  for (std::ptrdiff_t i = peak + 1; i < back; ++i)
    EXPECT_LT(scales[i].x, scales[i - 1].x) << "shrinking at frame " << i;
  // 0.3 s up and 0.2 s back at 60 frames per second, each phase rounded to whole frames.
  EXPECT_GE(peak, 17);
  EXPECT_LE(peak, 18);
  EXPECT_GE(back, 29);
  EXPECT_LE(back, 31);
  for (std::size_t i = static_cast<std::size_t>(back); i < scales.size(); ++i)
    EXPECT_EQ(scales[i], kScale) << "settled at frame " << i;
}

TEST(Bridge, FortyUnitsCountDownThenUnlockLightingTheRestOneBrickPerFrameAndBounce) {
  GameWorld w;
  LoadBridgeScene(w, {}, BridgeNode({}));
  BridgeView v(w);
  w.Step();  // the bridge's first frame
  for (int delivered = 1; delivered <= 39; ++delivered) {
    v.bridge->AddRessource();
    EXPECT_EQ(v.Needed(), std::to_string(40 - delivered)) << "after delivery " << delivered;
    EXPECT_EQ(v.Picture(), LitThenTransparent(delivered, 50 - delivered))
        << "after delivery " << delivered;
    w.Step();
  }
  EXPECT_EQ(v.Needed(), "1");
  EXPECT_TRUE(v.PanelShown());
  EXPECT_TRUE(v.BlockShown());
  EXPECT_FALSE(v.bridge->isBuild);

  v.bridge->AddRessource();
  EXPECT_FALSE(v.PanelShown());
  EXPECT_TRUE(v.bridge->isBuild);
  EXPECT_FALSE(v.BlockShown());
  EXPECT_EQ(v.Needed(), "1");  // the hidden label keeps its last count
  EXPECT_EQ(v.Picture(), LitThenTransparent(40, 10));
  for (int frame = 1; frame <= 10; ++frame) {
    EXPECT_EQ(v.Scale(), kScale) << "before frame " << frame;
    w.Step();
    EXPECT_EQ(v.Picture(), LitThenTransparent(40 + frame, 10 - frame)) << "frame " << frame;
  }
  // The frame that lights the last brick starts the bounce.
  ExpectOneBounce(ScalesFromNow(w, v, 60));
  EXPECT_EQ(v.Picture(), LitThenTransparent(50, 0));
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
}

struct CountCase {
  const char* name;
  int bricks;
  int needed;
};

void PrintTo(const CountCase& c, std::ostream* os) {
  *os << c.name;
}

class BridgeBricks : public ::testing::TestWithParam<CountCase> {};

// Each delivery lights the first bricks up to the number delivered and counts down; the unlock
// lights what is left, one brick per frame, and the bounce follows the last one (at once when
// nothing is left).
TEST_P(BridgeBricks, DeliveriesLightTheFirstBricksAndTheUnlockLightsTheRest) {
  const CountCase& c = GetParam();
  GameWorld w;
  BridgeLayout layout;
  layout.bricks = c.bricks;
  layout.needed = c.needed;
  LoadBridgeScene(w, layout, BridgeNode(layout));
  BridgeView v(w);
  w.Step();
  for (int delivered = 1; delivered < c.needed; ++delivered) {
    v.bridge->AddRessource();
    const int lit = std::min(delivered, c.bricks);
    EXPECT_EQ(v.Picture(), LitThenTransparent(lit, c.bricks - lit)) << "delivery " << delivered;
    EXPECT_EQ(v.Needed(), std::to_string(c.needed - delivered)) << "delivery " << delivered;
    EXPECT_FALSE(v.bridge->isBuild) << "delivery " << delivered;
    w.Step();
  }
  v.bridge->AddRessource();
  EXPECT_TRUE(v.bridge->isBuild);
  EXPECT_FALSE(v.PanelShown());
  EXPECT_FALSE(v.BlockShown());
  const int litAtUnlock = std::min(c.needed, c.bricks);
  EXPECT_EQ(v.Picture(), LitThenTransparent(litAtUnlock, c.bricks - litAtUnlock));
  for (int left = c.bricks - litAtUnlock; left > 0; --left) {
    EXPECT_EQ(v.Scale(), kScale) << left << " bricks left";
    w.Step();
    EXPECT_EQ(v.Picture(), LitThenTransparent(c.bricks - left + 1, left - 1));
  }
  ExpectOneBounce(ScalesFromNow(w, v, 60));
  EXPECT_EQ(v.Picture(), LitThenTransparent(c.bricks, 0));
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Counts, BridgeBricks,
                         ::testing::Values(CountCase{"FewerBricksThanNeeded", 4, 7},
                                           CountCase{"MoreBricksThanNeeded", 7, 4},
                                           CountCase{"AsManyBricksAsNeeded", 5, 5},
                                           CountCase{"OneUnitOfFiveBricks", 5, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Bridge, UpdateVisualEffectLightsExactlyTheFirstStockedBricks) {
  GameWorld w;
  BridgeLayout layout;
  layout.bricks = 6;
  LoadBridgeScene(w, layout, BridgeNode(layout));
  BridgeView v(w);
  w.Step();
  // Each picture is made over the one before: all lit first.
  for (const auto& [stocked, picture] : std::vector<std::pair<int, std::string>>{{6, "LLLLLL"},
                                                                                 {3, "LLLTTT"},
                                                                                 {0, "TTTTTT"},
                                                                                 {5, "LLLLLT"},
                                                                                 {-2, "TTTTTT"},
                                                                                 {9, "LLLLLL"},
                                                                                 {1, "LTTTTT"}}) {
    v.bridge->ressourceStocked = stocked;
    v.bridge->UpdateVisualEffect();
    EXPECT_EQ(v.Picture(), picture) << "stocked " << stocked;
  }
  v.bridge->ClearBridge();
  EXPECT_EQ(v.Picture(), "TTTTTT");
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
}

TEST(Bridge, TheLitLookIsTheMaterialOfTheBridgesResource) {
  GameWorld w;
  BridgeLayout layout;
  layout.bricks = 3;
  layout.type = "IRON_ORE";
  LoadBridgeScene(w, layout, BridgeNode(layout));
  BridgeView v(w);
  w.Step();
  v.bridge->AddRessource();
  const SceneNode* bricks = v.bridge->Node().FindChild("Bloc of ressources");
  EXPECT_EQ(bricks->Child(0)->GetComponent<MeshRenderer>()->DrawnMaterial()->color, kOreBlue);
  EXPECT_EQ(v.Picture(), "?TT");
}

// The draw takes integers in [1, 5): over many seeds every count from 1 to 4 comes up, never 5,
// and the soldier label shows the count drawn.
TEST(Bridge, TheFirstFrameDrawsOneToFourSoldiersAndShowsTheCount) {
  GameWorld w;
  std::set<int> seen;
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    Random::Seed(seed);
    LoadBridgeScene(w, {}, BridgeNode({}));
    BridgeView v(w);
    EXPECT_EQ(v.bridge->nbOfSoldier, 0) << "before the first frame, seed " << seed;
    w.Step();
    const int n = v.bridge->nbOfSoldier;
    EXPECT_GE(n, 1) << "seed " << seed;
    EXPECT_LE(n, 4) << "seed " << seed;
    seen.insert(n);
    EXPECT_EQ(w.engine().FindNode("SoldierCount")->GetComponent<TextLabel>()->text,
              std::to_string(n))
        << "seed " << seed;
    w.engine().Destroy(v.bridge->Node());
    w.engine().Destroy(*w.engine().FindNode("Managers"));
    w.Step();
  }
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4}));
}

struct FaultCase {
  const char* name;
  void (*fault)(BridgeLayout&);  // takes the part away from the fixture bridge
  const char* error;             // the one message the run writes
  int errors;  // how many times: once, or once per delivery (and unlock) that needs it
};

void PrintTo(const FaultCase& c, std::ostream* os) {
  *os << c.name;
}

class BridgeFaults : public ::testing::TestWithParam<FaultCase> {};

// A bridge of three units and five bricks with a part missing: the error named, nothing else,
// and the bridge still counts, unlocks and bounces.
TEST_P(BridgeFaults, ClearErrorsAndTheBridgeStillUnlocks) {
  const FaultCase& f = GetParam();
  BridgeLayout layout;
  layout.bricks = 5;
  layout.needed = 3;
  f.fault(layout);
  GameWorld w;
  LoadBridgeScene(w, layout, BridgeNode(layout));
  BridgeView v(w);
  w.Step();
  for (int i = 0; i < 3; ++i) {
    v.bridge->AddRessource();
    w.Step();
  }
  EXPECT_TRUE(v.bridge->isBuild);
  std::vector<Vec3> scales = ScalesFromNow(w, v, 60);
  EXPECT_TRUE(std::any_of(scales.begin(), scales.end(), [](Vec3 s) { return s.x > kScale.x; }))
      << "the bridge bounced";
  EXPECT_EQ(v.Scale(), kScale);
  EXPECT_EQ(w.log.Count(LogLevel::Error, f.error), f.errors);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), f.errors);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BridgeFaults,
    ::testing::Values(
        FaultCase{"NoBricks", [](BridgeLayout& l) { l.bricksNode = false; },
                  "Bridge BridgeL has no child \"Bloc of ressources\"", 1},
        FaultCase{"NoBlock", [](BridgeLayout& l) { l.blockNode = false; },
                  "Bridge BridgeL has no child \"Blok\"", 1},
        FaultCase{"NoSoldierLabel", [](BridgeLayout& l) { l.soldierLabel = false; },
                  "Bridge.textSoldierCount is empty", 1},
        // Two count-downs and the panel of the unlock.
        FaultCase{"NoNeededLabel", [](BridgeLayout& l) { l.neededLabel = false; },
                  "Bridge.textRessourceNeeded is empty", 3},
        FaultCase{"NeededLabelOnTheBridgeItself", [](BridgeLayout& l) { l.labelInPanel = false; },
                  "Bridge.textRessourceNeeded has no node two levels above it to hide", 1},
        // Each of the three deliveries, and the unlock's first brick.
        FaultCase{"ResourceWithoutColour", [](BridgeLayout& l) { l.type = "IRON"; },
                  "RessourceManager.ressourcesColor has no entry 4", 4},
        FaultCase{"NoResourceManager", [](BridgeLayout& l) { l.manager = false; },
                  "RessourceManager is NULL", 4}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
