// The first frame of an expedition level: the terrain shown, the bag's resource, the sources
// scattered at spawn points (their number, places, turns and the order of the draws), the
// bridge requirements with their texts and icons, the enemy count; and the scenes whose spawn
// sets, terrains or bridge arrays do not fit.

#include "game/flow/level_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "platform/core/random.h"
#include "tests/game/flow/level_fixture.h"
#include "tests/support/near.h"

namespace {

using ::testing::UnorderedElementsAreArray;

// Spawn points of `set` of `terrain`, in order.
std::vector<Vec3> Points(int terrain, int set, int count) {
  std::vector<Vec3> out;
  for (int i = 0; i < count; ++i) out.push_back(SpawnPoint(terrain, set, i));
  return out;
}

// Keeps the order of `nodes`, so entry i is still the place of source i.
std::vector<Vec3> Positions(const std::vector<SceneNode*>& nodes) {
  std::vector<Vec3> out;
  for (const SceneNode* n : nodes) out.push_back(n->Position());
  return out;
}

// Compares exact coordinates: a point taken twice collapses into one set entry, so four sources on
// three points give 3.
std::size_t DistinctCount(const std::vector<Vec3>& points) {
  std::set<std::tuple<float, float, float>> distinct;
  for (const Vec3& p : points) distinct.insert({p.x, p.y, p.z});
  return distinct.size();
}

// Every other source, from `first` on: the sources of one spawn set.
std::vector<SceneNode*> OfSet(const std::vector<SceneNode*>& sources, std::size_t first) {
  std::vector<SceneNode*> out;
  // Sources come in the order made, and each pair makes its first-set source before its second, so
  // the two sets alternate. Of eight sources, `first` 0 picks 0, 2, 4 and 6, and `first` 1 picks
  // 1, 3, 5 and 7.
  for (std::size_t i = first; i < sources.size(); i += 2) out.push_back(sources[i]);
  return out;
}

// One pairing of resource and terrain with what the scene must show for it: `shown`, `hidden` and
// `source` are node names, `icon` is a sprite's asset path, and `name` ends the test's name.
struct Variant {
  const char* name;
  RessourceType type;
  LevelType levelType;
  const char* shown;
  const char* hidden;
  const char* source;
  const char* icon;
};
// GoogleTest finds this overload by argument-dependent lookup and uses it in failure messages;
// without it the struct would print as raw bytes.
void PrintTo(const Variant& c, std::ostream* os) {
  *os << c.name;
}

class TerrainOfTheLevel : public ::testing::TestWithParam<Variant> {};

TEST_P(TerrainOfTheLevel, IsShownAndItsSpawnSetsTakeTheLevelResourcesSources) {
  const Variant& v = GetParam();
  // The level type's value doubles as the terrain's index among the children of `terrains`: 0 for
  // the prairie, 1 for the snow.
  const int terrain = static_cast<int>(v.levelType);
  // Four pairs on the default six points per set leave two points of each set free, and make the
  // eight sources expected below.
  Level level({.pairs = 4});
  level.Load();
  level.Arrive(v.type, v.levelType);

  EXPECT_TRUE(level.Shown(v.shown));
  EXPECT_FALSE(level.Shown(v.hidden));
  EXPECT_EQ(level.Node("Bag").GetComponent<PlayerBag>()->currentRessource, v.type);
  const std::vector<SceneNode*> sources = level.Sources();
  ASSERT_EQ(sources.size(), 8u);
  for (const SceneNode* s : sources) EXPECT_EQ(s->Name(), v.source);
  // Each pair puts its first source on a point of SpawnPoints1 and its second on SpawnPoints2,
  // never twice on one point.
  for (int set = 1; set <= 2; ++set) {
    // Set 1 starts at source 0 and set 2 at source 1, hence `set - 1`.
    const std::vector<Vec3> placed = Positions(OfSet(sources, static_cast<std::size_t>(set - 1)));
    const std::vector<Vec3> points = Points(terrain, set, 6);
    for (const Vec3& p : placed)
      EXPECT_NE(std::find(points.begin(), points.end(), p), points.end())
          << "a source of set " << set << " stands off its points, at "
          << testing::PrintToString(p);
    EXPECT_EQ(DistinctCount(placed), 4u) << "two sources of set " << set << " share a point";
  }
  EXPECT_EQ(level.Icon("IconL0"), v.icon);
  EXPECT_EQ(level.Icon("IconR0"), v.icon);
  EXPECT_EQ(level.BridgeNamed("BridgeL0").ressourceTypeNeeded, v.type);
  // The layout does not set `enemies`, so the count is its default of 3.
  EXPECT_EQ(level.Manager().nbEnnemis, 3);
  // The log is not cleared after Load(), so this also covers messages from loading the scene.
  EXPECT_EQ(level.world.log.CountLevel(LogLevel::Error), 0);
  EXPECT_EQ(level.world.log.CountLevel(LogLevel::Warning), 0);
}

// The two rows differ in resource and terrain at once, so each terrain is the shown one in one row
// and the hidden one in the other.
INSTANTIATE_TEST_SUITE_P(
    Levels, TerrainOfTheLevel,
    ::testing::Values(Variant{"PrairieOfBrokenBricks", RessourceManager::BROKEN_BRICK,
                              LevelManager::PRAIRIE, "Prairie", "Snow", "Pile",
                              "Sprites/BrokenBrick"},
                      Variant{"SnowOfIronOre", RessourceManager::IRON_ORE, LevelManager::NEIGE,
                              "Snow", "Prairie", "Stone", "Sprites/IronOre"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelFirstFrame, NoPairScattersNothingAndStillSetsTheBridgesAndIcons) {
  // `textsLeft` must follow `bridgesLeft` here: with the default of one text, the second left
  // bridge would get no requirement and no label.
  Level level({.pairs = 0, .bridgesLeft = 2, .bridgesRight = 1, .textsLeft = 2});
  level.Load();
  level.Arrive(RessourceManager::IRON_ORE, LevelManager::NEIGE);

  EXPECT_TRUE(level.Sources().empty());
  for (const char* icon : {"IconL0", "IconL1", "IconR0"})
    EXPECT_EQ(level.Icon(icon), "Sprites/IronOre") << icon;
  for (const char* k : {"L0", "L1", "R0"}) {
    const Bridge& bridge = level.BridgeNamed(std::string("Bridge") + k);
    EXPECT_EQ(bridge.ressourceTypeNeeded, RessourceManager::IRON_ORE) << k;
    // The scene's value, 5, lies outside the drawn range of 40 to 69, so a difference shows that
    // the manager wrote the requirement.
    EXPECT_NE(bridge.ressourceNeeded, kSceneRequirement) << k;
    EXPECT_EQ(level.Text(std::string("Text") + k), std::to_string(bridge.ressourceNeeded)) << k;
  }
  EXPECT_EQ(level.world.log.CountLevel(LogLevel::Warning), 0);
}

TEST(LevelFirstFrame, AsManyPairsAsPointsPutOneSourceOnEveryPoint) {
  // Five points for five pairs is the exact limit: there is room for all, so neither the load nor
  // the arrival may warn. The last pair finds a single free point in each set.
  Level level({.pairs = 5, .terrains = {{}, {.points1 = 5, .points2 = 5}}});
  level.Load();
  level.Arrive(RessourceManager::IRON_ORE, LevelManager::NEIGE);

  const std::vector<SceneNode*> sources = level.Sources();
  ASSERT_EQ(sources.size(), 10u);
  // The draws decide which source gets which point, so order is ignored. The matcher still
  // compares sizes, so a point used twice or left empty fails.
  EXPECT_THAT(Positions(OfSet(sources, 0)), UnorderedElementsAreArray(Points(1, 1, 5)));
  EXPECT_THAT(Positions(OfSet(sources, 1)), UnorderedElementsAreArray(Points(1, 2, 5)));
  EXPECT_EQ(level.world.log.CountLevel(LogLevel::Warning), 0);
}

// `points1` and `points2` size the spawn sets of the snow terrain. `scattered` is the smallest of
// the three counts: seven pairs on four and six points give 4.
struct ShortSets {
  const char* name;
  int pairs;
  int points1;
  int points2;
  int scattered;  // pairs placed before a set runs out
};
void PrintTo(const ShortSets& c, std::ostream* os) {
  *os << c.name;
}

class MorePairsThanPoints : public ::testing::TestWithParam<ShortSets> {};

// A pair needs a free point in both sets, so the smaller set ends the scattering even while the
// larger one has points left.
TEST_P(MorePairsThanPoints, ScatterWhatFitsWithOneWarningAndTheLevelGoesOn) {
  const ShortSets& c = GetParam();
  Level level({.pairs = c.pairs, .terrains = {{}, {.points1 = c.points1, .points2 = c.points2}}});
  level.Load();
  // Too few points must not make the load fail; it only brings a warning.
  EXPECT_EQ(level.world.engine().LastLoadError(), "");
  // Loading has already warned about the short terrain. Clearing the log lets the count of one
  // below cover the arrival alone.
  level.world.log.Clear();
  level.Arrive(RessourceManager::IRON_ORE, LevelManager::NEIGE);

  const std::vector<SceneNode*> sources = level.Sources();
  // A pair is two sources or none: with sets of four and six points, 8 sources stand and no single
  // one is added from the larger set.
  EXPECT_EQ(sources.size(), static_cast<std::size_t>(2 * c.scattered));
  // The smaller set is used up, every point once.
  const int smaller = std::min(c.points1, c.points2);
  // Picks the set that runs out first. For six and three points that is set 2, checked against its
  // three points; for an empty set both lists are empty and still match.
  const int set = c.points1 <= c.points2 ? 1 : 2;
  EXPECT_THAT(Positions(OfSet(sources, static_cast<std::size_t>(set - 1))),
              UnorderedElementsAreArray(Points(1, set, smaller)));
  EXPECT_EQ(level.world.log.CountLevel(LogLevel::Warning), 1);
  EXPECT_EQ(
      level.world.log.CountContaining(
          LogLevel::Warning, "nbRessourcesToSpawn asks for " + std::to_string(c.pairs) +
                                 " pairs but \"SpawnPoints1\" has " + std::to_string(c.points1) +
                                 " points and \"SpawnPoints2\" " + std::to_string(c.points2) +
                                 ": " + std::to_string(c.scattered) + " pairs scattered"),
      1);
  EXPECT_EQ(level.world.log.CountLevel(LogLevel::Error), 0);
  // The rest of the first frame still ran.
  EXPECT_NE(level.BridgeNamed("BridgeL0").ressourceNeeded, kSceneRequirement);
  EXPECT_EQ(level.Manager().nbEnnemis, 3);
}

// Each set is the short one twice, once with some points and once with none, so the zero case is
// covered on either side.
INSTANTIATE_TEST_SUITE_P(Sets, MorePairsThanPoints,
                         ::testing::Values(ShortSets{"SevenPairsOnFourAndSix", 7, 4, 6, 4},
                                           ShortSets{"FourPairsOnSixAndThree", 4, 6, 3, 3},
                                           ShortSets{"TwoPairsOnAnEmptyFirstSet", 2, 0, 5, 0},
                                           ShortSets{"TwoPairsOnAnEmptySecondSet", 2, 5, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LevelFirstFrame, DrawsIndexOneIndexTwoAngleOneAngleTwoPerPairThenTheBridges) {
  // Three pairs on three and four points: the first set is used up, so redraws happen.
  Level level({.pairs = 3, .terrains = {{}, {.points1 = 3, .points2 = 4}}});
  // The frame run by Load() may draw as it likes: Arrive() seeds the generator afterwards, so the
  // replay below needs only the arrival's draws.
  level.Load();
  level.Arrive(RessourceManager::IRON_ORE, LevelManager::NEIGE);
  const std::vector<SceneNode*> sources = level.Sources();
  ASSERT_EQ(sources.size(), 6u);

  // The generator replayed from the arrival's seed.
  Random::Seed(kLevelSeed);
  // Each set has its own list of used indices, as index 2 of one set and index 2 of the other are
  // different points.
  std::vector<int> used1, used2;
  int redraws = 0;
  // Draws until an index is free, and every rejected draw also advances the generator. It ends
  // only while a free index remains: the third draw from three points has just one left, which is
  // the last one possible here.
  auto drawUnused = [&redraws](int count, std::vector<int>& used) {
    int index = Random::Range(0, count);
    while (std::find(used.begin(), used.end(), index) != used.end()) {
      index = Random::Range(0, count);
      ++redraws;
    }
    used.push_back(index);
    return index;
  };
  for (std::size_t pair = 0; pair < 3; ++pair) {
    // All values come from one generator, so the order of these four draws is part of what is
    // tested. Swapping two of them would shift which value becomes an index and which an angle.
    const int index1 = drawUnused(3, used1);
    const int index2 = drawUnused(4, used2);
    // Angles are whole degrees from 0 to 359, as the upper bound of the integer range is excluded.
    const int angle1 = Random::Range(0, 360);
    const int angle2 = Random::Range(0, 360);
    SCOPED_TRACE("pair " + std::to_string(pair));
    // Pair p made sources 2p and 2p + 1, so pair 1 is checked on sources 2 and 3.
    EXPECT_THAT(sources[2 * pair]->Position(), Vec3Near(SpawnPoint(1, 1, index1)));
    EXPECT_THAT(sources[2 * pair + 1]->Position(), Vec3Near(SpawnPoint(1, 2, index2)));
    // Sources turn about the vertical axis only; the other two angles stay 0.
    EXPECT_THAT(sources[2 * pair]->LocalRotation(),
                QuatNear(Quat::Euler(0, static_cast<float>(angle1), 0)));
    EXPECT_THAT(sources[2 * pair + 1]->LocalRotation(),
                QuatNear(Quat::Euler(0, static_cast<float>(angle2), 0)));
  }
  // The bridges continue the same sequence, left before right. One extra or missing draw during
  // the scattering would make these values differ.
  EXPECT_EQ(level.BridgeNamed("BridgeL0").ressourceNeeded, Random::Range(40, 70));
  EXPECT_EQ(level.BridgeNamed("BridgeR0").ressourceNeeded, Random::Range(40, 70));
  // Without a rejected draw the replay would not exercise the redraw path, so a change of seed or
  // point counts has to keep at least one.
  EXPECT_GT(redraws, 0) << "the seed should make the level redraw a used index";
}

TEST(LevelFirstFrame, EveryBridgeRequirementLiesIn40To69AndItsTextShowsIt) {
  // As many texts as bridges on each side: a bridge without a text would keep the scene's 5 and
  // fail the lower bound.
  constexpr int kPerSide = 60;
  Level level({.pairs = 0,
               .bridgesLeft = kPerSide,
               .bridgesRight = kPerSide,
               .textsLeft = kPerSide,
               .textsRight = kPerSide});
  level.Load();
  level.Arrive(RessourceManager::BROKEN_BRICK, LevelManager::PRAIRIE);

  // Both start outside the range on the far side, so the first requirement replaces them: a first
  // draw of 55 sets both to 55.
  int lowest = 100, highest = 0;
  for (const char side : {'L', 'R'})
    for (int i = 0; i < kPerSide; ++i) {
      const std::string k = std::string(1, side) + std::to_string(i);
      const Bridge& bridge = level.BridgeNamed("Bridge" + k);
      EXPECT_GE(bridge.ressourceNeeded, 40) << k;
      // The draw is Range(40, 70) with its upper bound excluded, so 69 is the highest result.
      EXPECT_LE(bridge.ressourceNeeded, 69) << k;
      EXPECT_EQ(level.Text("Text" + k), std::to_string(bridge.ressourceNeeded)) << k;
      EXPECT_EQ(bridge.ressourceTypeNeeded, RessourceManager::BROKEN_BRICK) << k;
      lowest = std::min(lowest, bridge.ressourceNeeded);
      highest = std::max(highest, bridge.ressourceNeeded);
    }
  // 120 draws reach both ends of the range.
  EXPECT_EQ(lowest, 40);
  // The fixed seed makes this repeatable. Over 30 equally likely values, 120 draws would miss a
  // given end in about 1.7% of seeds, so another seed or count could fail here.
  EXPECT_EQ(highest, 69);
}

TEST(LevelFirstFrame, TextsBeyondTheBridgesAreLeftAloneWithOneError) {
  // Left: three texts for one bridge. Right: no text for two bridges, which keep their
  // requirement from the scene (the texts decide how many bridges get one).
  Level level({.bridgesLeft = 1, .bridgesRight = 2, .textsLeft = 3, .textsRight = 0});
  level.Load();
  level.Arrive(RessourceManager::BROKEN_BRICK, LevelManager::PRAIRIE);

  const Bridge& left = level.BridgeNamed("BridgeL0");
  EXPECT_GE(left.ressourceNeeded, 40);
  EXPECT_EQ(level.Text("TextL0"), std::to_string(left.ressourceNeeded));
  // Spare labels are numbered on from the bridges, so with one bridge the texts at index 1 and 2
  // are SpareL1 and SpareL2.
  EXPECT_EQ(level.Text("SpareL1"), "?");
  EXPECT_EQ(level.Text("SpareL2"), "?");
  // One error covers both spare texts on the left. The right side, with fewer texts than bridges,
  // logs none.
  EXPECT_EQ(level.world.log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(level.world.log.Count(
                LogLevel::Error,
                "LevelManager.textRessourceLeftBridges has 3 texts for 1 bridges in bridgeLeft: "
                "the texts from 1 on are left as they are"),
            1);
  for (const char* k : {"BridgeR0", "BridgeR1"}) {
    EXPECT_EQ(level.BridgeNamed(k).ressourceNeeded, kSceneRequirement) << k;
    // The resource type reaches every bridge, with or without a text; only the requirement depends
    // on the text array.
    EXPECT_EQ(level.BridgeNamed(k).ressourceTypeNeeded, RessourceManager::BROKEN_BRICK) << k;
  }
  // The bridge's label exists in the scene but is not in the empty text array, so nothing writes
  // to it.
  EXPECT_EQ(level.Text("TextR0"), "?");
}

// `terrains` replaces the layout's whole list, and `error` is the message the arrival must log for
// what the list lacks.
struct MissingPart {
  const char* name;
  std::vector<TerrainLayout> terrains;
  const char* error;
};
void PrintTo(const MissingPart& c, std::ostream* os) {
  *os << c.name;
}

class LevelWithoutPart : public ::testing::TestWithParam<MissingPart> {};

TEST_P(LevelWithoutPart, GivesOneErrorScattersNothingAndSetsUpTheRest) {
  const MissingPart& c = GetParam();
  Level level({.pairs = 4, .terrains = c.terrains});
  level.Load();
  // A missing terrain or spawn set does not stop the load; the error belongs to the arrival.
  EXPECT_EQ(level.world.engine().LastLoadError(), "");
  level.Arrive(RessourceManager::IRON_ORE, LevelManager::NEIGE);

  EXPECT_TRUE(level.Sources().empty());
  // Counted over load and arrival together: a part is reported once, and two missing sets share
  // one message.
  EXPECT_EQ(level.world.log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(level.world.log.Count(LogLevel::Error, c.error), 1);
  // An absent spawn set is not also reported as one with too few points.
  EXPECT_EQ(level.world.log.CountLevel(LogLevel::Warning), 0);
  EXPECT_EQ(level.Node("Bag").GetComponent<PlayerBag>()->currentRessource,
            RessourceManager::IRON_ORE);
  EXPECT_EQ(level.Icon("IconL0"), "Sprites/IronOre");
  EXPECT_EQ(level.Text("TextL0"), std::to_string(level.BridgeNamed("BridgeL0").ressourceNeeded));
  EXPECT_EQ(level.Manager().nbEnnemis, 3);
}

// A list with one entry builds only the prairie, so index 1, the snow, is absent. The other rows
// keep the snow terrain and take away one or both of its sets.
INSTANTIATE_TEST_SUITE_P(
    Parts, LevelWithoutPart,
    ::testing::Values(
        MissingPart{"NoSnowTerrain",
                    {{}},
                    "LevelManager.terrains \"terrains\" has no child 1 for the level type: no "
                    "terrain shown"},
        MissingPart{"NoFirstSpawnSet",
                    {{}, {.set1 = false}},
                    "Terrain \"Snow\" has no child \"SpawnPoints1\": no source is scattered"},
        MissingPart{"NoSecondSpawnSet",
                    {{}, {.set2 = false}},
                    "Terrain \"Snow\" has no child \"SpawnPoints2\": no source is scattered"},
        MissingPart{"NoSpawnSetAtAll",
                    {{}, {.set1 = false, .set2 = false}},
                    "Terrain \"Snow\" has no child \"SpawnPoints1\" nor \"SpawnPoints2\": no "
                    "source is scattered"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelLoad, WarnsOfATerrainWithFewerSpawnPointsThanPairsAndLoadsOn) {
  // Five pairs: the prairie holds five and six points, the snow six and four.
  Level level({.pairs = 5, .terrains = {{.points1 = 5, .points2 = 6}, {.points2 = 4}}});
  level.Load();
  EXPECT_EQ(level.world.engine().LastLoadError(), "");
  // The prairie's first set holds exactly five points for five pairs and draws no warning; only
  // the snow's second set, with four, is short.
  EXPECT_EQ(level.world.log.CountLevel(LogLevel::Warning), 1);
  EXPECT_EQ(level.world.log.Count(LogLevel::Warning,
                                  "LevelManager.nbRessourcesToSpawn is 5 but \"SpawnPoints2\" of "
                                  "terrain \"Snow\" has only 4 points: that level scatters 4 "
                                  "pairs at most"),
            1);
  // The prairie has room for every pair.
  level.world.log.Clear();
  level.Arrive(RessourceManager::BROKEN_BRICK, LevelManager::PRAIRIE);
  // Five pairs give ten sources, although the other terrain could not have held them.
  EXPECT_EQ(level.Sources().size(), 10u);
  EXPECT_EQ(level.world.log.CountLevel(LogLevel::Warning), 0);
}

TEST(LevelFirstFrame, CountsTheEnemiesOfItsFirstFrameOnly) {
  Level level({.enemies = 2});
  level.Load();
  level.Arrive(RessourceManager::BROKEN_BRICK, LevelManager::PRAIRIE);
  // The arrival's frame has already counted the two enemies, so this third child comes too late.
  // The further frame shows that the count is not taken again.
  level.world.engine().CreateNode("Late", &level.Node("ennemis"));
  level.world.Step();
  EXPECT_EQ(level.Manager().nbEnnemis, 2);
  EXPECT_EQ(level.Manager().nbEnnemisKilled, 0);
}

}  // namespace
