// The sword on stepped piles of broken bricks, met by a character who walks up to them: the chop
// and its cool-down, the hits that release one whole layer each under an explosion, the shrink of
// the pile's volume that lets a character standing in it chop on, and the last hit that only
// marks the pile farmed.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "game/resources/ressource_to_pick.h"
#include "platform/physics/rigidbody.h"
#include "tests/game/resources/harvest_fixture.h"
#include "tests/support/near.h"

namespace {

// Released pieces of layer `k` of pile "Pile": "Pile.L<k>.0" .. ".3".
std::vector<std::string> Layer(int k) {
  std::vector<std::string> out;
  for (int i = 0; i < 4; ++i) out.push_back("Pile.L" + std::to_string(k) + "." + std::to_string(i));
  return out;
}

std::vector<std::string> Layers(const std::vector<int>& ks) {
  std::vector<std::string> out;
  for (int k : ks)
    for (const std::string& name : Layer(k)) out.push_back(name);
  return out;
}

struct StandCase {
  const char* name;
  PileLayout layout;
  std::vector<int> layers;  // released, in order, one layer per releasing hit
};

void PrintTo(const StandCase& c, std::ostream* os) {
  *os << c.name;
}

class StandingChop : public Harvest, public ::testing::WithParamInterface<StandCase> {};

// The character walks into the pile and stays. Each releasing hit shrinks the pile's volume by
// 0.01, which begins the sword's contact again at the next physics step: the character chops
// about every 0.33 s, every hit but the last spawns the effect, pulses and releases its layer
// (nothing when the layer is empty or missing), and the last only marks the pile farmed.
TEST_P(StandingChop, ChopsAboutEveryThirdOfASecondUntilThePileIsFarmed) {
  const StandCase& c = GetParam();
  Build(PileJson("Pile", {0, 0, 4}, c.layout));
  const BoxCollider* volume = NodeNamed("Pile").GetComponent<BoxCollider>();
  WalkTo({0, 0, 2.2f});
  RunFor(4.0f);

  const std::vector<double> chops = Attacks();
  const int life = c.layout.life;
  ASSERT_EQ(chops.size(), static_cast<std::size_t>(life));
  for (std::size_t i = 1; i < chops.size(); ++i) {
    EXPECT_GE(chops[i] - chops[i - 1], 0.3) << "chop " << i;
    EXPECT_LE(chops[i] - chops[i - 1], 0.36) << "chop " << i;
  }
  EXPECT_EQ(Released(), Layers(c.layers));
  EXPECT_EQ(Poofs(), life - 1);
  EXPECT_EQ(Heavies(), life - 1);
  EXPECT_NEAR(volume->Size().z, 2.4f - 0.01f * static_cast<float>(life - 1), 1e-5f);
  EXPECT_FLOAT_EQ(volume->Size().x, 2.4f);
  EXPECT_FLOAT_EQ(volume->Size().y, 2.0f);
  EXPECT_EQ(Farm("Pile").life, 0);
  EXPECT_TRUE(Farm("Pile").isFarmed);
  EXPECT_FALSE(NodeNamed("Pile").MarkedForRemoval());  // a farmed pile stays in place
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 0);
}

PileLayout Layout(int layers, int stepIndex, int life) {
  PileLayout l;
  l.layers = layers;
  l.stepIndex = stepIndex;
  l.life = life;
  return l;
}

INSTANTIATE_TEST_SUITE_P(
    Piles, StandingChop,
    ::testing::Values(
        // The content's pile: four layers of four, life 5: four releases, then farmed.
        StandCase{"ContentPile", Layout(4, 0, 5), {0, 1, 2, 3}},
        // The first hit farms: nothing released, no effect, no pulse, no shrink.
        StandCase{"LifeOne", Layout(4, 0, 1), {}},
        // From layer 11 the step stays there: the next hits find that layer empty and still spawn
        // the effect, pulse, shrink and take life; layer 12 is never reached.
        StandCase{"StepIndexEleven", Layout(13, 11, 4), {11}},
        // Two layers and life 5: the third and fourth hits find no layer and act as on an
        // empty one.
        StandCase{"LayersMissing", Layout(2, 0, 5), {0, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Harvest, AReleasedLayerKeepsItsPoseFliesOffAndIsPickable) {
  Build(PileJson("Pile", {0, 0, 4}));
  SceneNode& pile = NodeNamed("Pile");
  std::vector<Vec3> spots;
  for (const auto& piece : pile.Child(0)->Children()) spots.push_back(piece->Position());
  WalkTo({0, 0, 2.2f});
  for (int frame = 0; frame < 60 && Released().empty(); ++frame) Step();

  EXPECT_EQ(Released(), Layer(0));
  EXPECT_EQ(pile.Child(0)->ChildCount(), 0u);
  EXPECT_EQ(pile.Child(1)->ChildCount(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SceneNode& piece = NodeNamed(Layer(0)[i]);
    EXPECT_EQ(piece.Parent(), nullptr);
    EXPECT_THAT(piece.Position(), Vec3Near(spots[i])) << piece.Name();
    const auto* pick = piece.GetComponent<RessourceToPick>();
    ASSERT_NE(pick, nullptr) << piece.Name();
    EXPECT_EQ(pick->ressourceType, RessourceManager::BROKEN_BRICK);
    const auto* body = piece.GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr) << piece.Name();
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_FLOAT_EQ(body->Mass(), 2.0f);
  }
  // Pushed away from the pile's origin, up and out, faster than a fall alone.
  RunFor(0.1f);
  for (std::size_t i = 0; i < 4; ++i) {
    SceneNode& piece = NodeNamed(Layer(0)[i]);
    const Vec3 out = spots[i] - pile.Position(), now = piece.Position() - pile.Position();
    EXPECT_GT(now.Length(), out.Length() + 0.2f) << piece.Name();
    EXPECT_GT(piece.Position().y, spots[i].y) << piece.Name();
  }
}

// The volume of a farmable node entered while a chop is pending is ignored, and so is that of a
// node of a type neither pile nor stone.
TEST_F(Harvest, AnEntryWhileAChopIsPendingIsIgnored) {
  // Two piles one behind the other: walking on, the sword enters the second 0.1 s after the first.
  PileLayout stillPile;
  Build(PileJson("Pile", {0, 0, 4}) + "," + PileJson("Back", {0, 0, 4.6f}, stillPile));
  WalkTo({0, 0, 1.2f});
  ASSERT_TRUE(Attacks().empty());
  WalkTo({0, 0, 2.0f});
  ASSERT_EQ(Attacks().size(), 1u);
  RunFor(0.15f);
  ASSERT_LT(Now(), Attacks()[0] + 0.3);
  EXPECT_EQ(Attacks().size(), 1u);
  RunFor(0.2f);
  EXPECT_EQ(Released(), Layer(0));
  EXPECT_EQ(Farm("Back").life, 5);
}

TEST_F(Harvest, LeavingAndEnteringAgainWithinTheCoolDownGivesOneChop) {
  // The sword enters the pile when the character passes z 1.3.
  Build(PileJson("Pile", {0, 0, 4}), {0, 0, 1.0f});
  WalkTo({0, 0, 1.5f});
  ASSERT_EQ(Attacks().size(), 1u);
  const double chop = Attacks()[0];
  WalkTo({0, 0, 1.0f});
  WalkTo({0, 0, 1.5f});
  ASSERT_LT(Now(), chop + 0.3);
  WalkTo({0, 0, 0.5f});
  EXPECT_EQ(Attacks().size(), 1u);
  RunFor(0.5f);
  EXPECT_EQ(Released(), Layer(0));
  EXPECT_EQ(Farm("Pile").life, 4);
  EXPECT_EQ(Attacks().size(), 1u);
}

struct IgnoredCase {
  const char* name;
  std::string node;   // a node "Heap" at (0, 0, 4)
  const char* error;  // the one error written, or nullptr for none
};

void PrintTo(const IgnoredCase& c, std::ostream* os) {
  *os << c.name;
}

class IgnoredByTheSword : public Harvest, public ::testing::WithParamInterface<IgnoredCase> {};

TEST_P(IgnoredByTheSword, NoAttackNothingScheduled) {
  const IgnoredCase& c = GetParam();
  Build(c.node);
  WalkTo({0, 0, 2.2f});
  RunFor(1.0f);
  EXPECT_TRUE(Attacks().empty());
  EXPECT_TRUE(Released().empty());
  EXPECT_EQ(Poofs(), 0);
  EXPECT_EQ(Heavies(), 0);
  if (auto* farm = NodeNamed("Heap").GetComponent<RessourceToFarm>()) {
    EXPECT_EQ(farm->life, 5);
  }
  if (c.error) {
    EXPECT_EQ(world.log.Count(LogLevel::Error, c.error), 1);
    EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 1);
  } else {
    EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 0);
  }
}

// A pile whose type is neither BROKEN_BRICK nor IRON_ORE, or whose tag or script says it is not
// farmable (a tagged node without the script writes one error).
std::vector<IgnoredCase> IgnoredCases() {
  auto pile = [](const char* type) {
    PileLayout l;
    l.type = type;
    return PileJson("Heap", {0, 0, 4}, l);
  };
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  const std::string untagged =
      replaced(pile("BROKEN_BRICK"), R"("tag": "Ressource")", R"("tag": "Untagged")");
  const std::string farmed =
      replaced(pile("BROKEN_BRICK"), R"("life": 5)", R"("life": 5, "isFarmed": true)");
  return {
      {"TypeBrick", pile("BRICK"), nullptr},
      {"TypeStone", pile("STONE"), nullptr},
      {"Farmed", farmed, nullptr},
      {"Untagged", untagged, nullptr},
      {"TaggedWithoutItsScript",
       R"({"name": "Heap", "tag": "Ressource", "position": [0, 0, 4], "components": [
         {"class": "BoxCollider", "fields": {"size": [2.4, 2, 2.4], "isTrigger": true}}]})",
       "Sword: \"Heap\" is tagged \"Ressource\" but has no RessourceToFarm"},
  };
}

INSTANTIATE_TEST_SUITE_P(Nodes, IgnoredByTheSword, ::testing::ValuesIn(IgnoredCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RessourceToFarm, AddNewStepStopsAtEleven) {
  GameWorld w;
  auto& farm = w.engine().CreateNode("Heap").AddComponent<RessourceToFarm>();
  for (int from : {-3, 0, 10, 11, 12}) {
    farm.stepIndex = from;
    farm.AddNewStep();
    EXPECT_EQ(farm.stepIndex, from < 11 ? from + 1 : from) << "from " << from;
  }
}

}  // namespace
