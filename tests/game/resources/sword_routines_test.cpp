// The sword's other work: the strike on an enemy that stays in its volume, the collect of a
// farmed node's pieces with the reward it pours into the bag, and what a missing reference does,
// at load and at run time.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "game/combat/ennemi.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/text_label.h"
#include "tests/game/resources/harvest_fixture.h"
#include "tests/support/near.h"

namespace {

// The sword overlaps an enemy at (0, 0, 4) when the character stands at z 2.2, and leaves it
// below z 1.5.
constexpr Vec3 kEnnemiAt{0, 0, 4};
constexpr Vec3 kInReach{0, 0, 2.2f};
constexpr Vec3 kOutOfReach{0, 0, 1.2f};

TEST_F(Harvest, AnEnnemiHeldInTheVolumeForThreeSecondsIsStruckAtMostTenTimes) {
  Build(EnnemiJson("Ennemi", kEnnemiAt), kOutOfReach);
  Step();
  player->SetPosition(kInReach);  // a stride into the enemy
  const double contact = Now();
  RunFor(3.0f);
  const std::vector<double> strikes = Attacks();
  ASSERT_GE(strikes.size(), 9u);
  EXPECT_LE(strikes.size(), 10u);
  EXPECT_GE(strikes[0] - contact, 0.3);
  EXPECT_LE(strikes[0] - contact, 0.34);
  for (std::size_t i = 1; i < strikes.size(); ++i) {
    EXPECT_GE(strikes[i] - strikes[i - 1], 0.3) << "strike " << i;
    EXPECT_LE(strikes[i] - strikes[i - 1], 0.34) << "strike " << i;
  }
  EXPECT_EQ(Heavies(), static_cast<int>(strikes.size()));
  // Each strike takes 7 of the enemy's 1000.
  EXPECT_FLOAT_EQ(NodeNamed("Ennemi").GetComponent<Ennemi>()->health,
                  1000.0f - 7.0f * static_cast<float>(strikes.size()));
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 0);
}

// A strike scheduled before the sword leaves lands after it left; then no more.
TEST_F(Harvest, LeavingTheEnnemiDoesNotCancelTheStrikeScheduled) {
  Build(EnnemiJson("Ennemi", kEnnemiAt), kOutOfReach);
  WalkTo(kInReach);
  const std::size_t struck = Attacks().size();
  // A strike lands; the next is scheduled at once.
  for (int frame = 0; frame < 60 && Attacks().size() == struck; ++frame) Step();
  ASSERT_GT(Attacks().size(), struck);
  Step();
  WalkTo(kOutOfReach);
  const double left = Now();
  const std::size_t before = Attacks().size();
  RunFor(2.0f);
  ASSERT_EQ(Attacks().size(), before + 1);
  EXPECT_LE(Attacks().back() - left, 0.3);
}

TEST_F(Harvest, AnEnnemiRemovedBeforeTheStrikeLandsTakesNothingAndTheStrikeStillPlays) {
  Build(EnnemiJson("Ennemi", kEnnemiAt), kOutOfReach);
  player->SetPosition(kInReach);
  RunFor(0.1f);
  world.engine().Destroy(NodeNamed("Ennemi"));
  RunFor(1.0f);
  EXPECT_EQ(Attacks().size(), 1u);
  EXPECT_EQ(Heavies(), 1);
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 0);
}

struct CollectCase {
  const char* name;
  int children;
  std::vector<int> flying;  // the children that fly to the character
};

void PrintTo(const CollectCase& c, std::ostream* os) {
  *os << c.name;
}

// A farmed node "Farmed" at (0, 0, 6) with a box trigger, and children "F.<i>" in a row, each
// with a box trigger of its own.
std::string FarmedJson(int children) {
  std::string list;
  for (int i = 0; i < children; ++i)
    list += std::string(i ? "," : "") + R"({"name": "F.)" + std::to_string(i) +
            R"(", "position": [)" + std::to_string(i - 1) + R"(, 0.5, 0], "components": [
              {"class": "BoxCollider", "fields": {"size": [0.4, 0.4, 0.4], "isTrigger": true}}]})";
  return R"({"name": "Farmed", "position": [0, 0, 6], "components": [
    {"class": "BoxCollider", "fields": {"size": [2, 2, 2], "isTrigger": true}}],
   "children": [)" +
         list + "]}";
}

class Collect : public Harvest, public ::testing::WithParamInterface<CollectCase> {};

// 1.5 s after the start, every child but the first and the last flies (its collider off) to
// where the character stands then, in 0.3 s; the first to arrive removes the farmed node and
// starts one reward: 20 to 29 additions to the bag, 0.05 s apart. With two children or fewer
// nothing flies, the node stays and nothing is added.
TEST_P(Collect, TheMiddleChildrenFlyToTheCharacterAndOneRewardFillsTheBag) {
  const CollectCase& c = GetParam();
  Build(FarmedJson(c.children), {3, 0, 0});
  SceneNode& farmed = NodeNamed("Farmed");
  std::vector<Ref<SceneNode>> kids;
  std::vector<Vec3> spots;
  for (const auto& child : farmed.Children()) {
    kids.emplace_back(child.get());
    spots.push_back(child->Position());
  }
  sword->StartTask(sword->CollectRessource(farmed.GetComponent<Collider>()));
  RunFor(1.45f);
  for (std::size_t i = 0; i < kids.size(); ++i) {
    EXPECT_THAT(kids[i]->Position(), Vec3Near(spots[i])) << i;
    EXPECT_TRUE(kids[i]->GetComponent<Collider>()->Enabled()) << i;
  }
  RunFor(0.1f);
  player->SetPosition({5, 0, 0});  // the flights keep the spot read at their start
  std::vector<Vec3> last(kids.size());
  while (world.engine().FindNode("Farmed") && Now() < 3.0) {
    for (std::size_t i = 0; i < kids.size(); ++i) last[i] = kids[i]->Position();
    Step();
  }
  const bool removed = !c.flying.empty();
  EXPECT_EQ(world.engine().FindNode("Farmed") == nullptr, removed);
  for (std::size_t i = 0; i < kids.size(); ++i) {
    const bool flies =
        std::find(c.flying.begin(), c.flying.end(), static_cast<int>(i)) != c.flying.end();
    EXPECT_THAT(last[i], Vec3Near(flies ? Vec3{3, 0, 0} : spots[i])) << i;
    if (!removed) {
      EXPECT_TRUE(kids[i]->GetComponent<Collider>()->Enabled()) << i;
    }
  }
  RunFor(2.0f);
  if (removed) {
    EXPECT_GE(bag->resCount, 20);
    EXPECT_LE(bag->resCount, 29);  // one reward, whatever the number of flights
  } else {
    EXPECT_EQ(bag->resCount, 0);
  }
  EXPECT_EQ(NodeNamed("Count0").GetComponent<TextLabel>()->text,
            removed ? std::to_string(bag->resCount) : "");
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Nodes, Collect,
                         ::testing::Values(CollectCase{"FourChildren", 4, {1, 2}},
                                           CollectCase{"ThreeChildren", 3, {1}},
                                           CollectCase{"TwoChildren", 2, {}},
                                           CollectCase{"NoChild", 0, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Harvest, TheRewardAddsOneBagAdditionEveryTwentiethOfASecond) {
  Build("");
  world.store().Set("additioner", 2);
  Step();  // the character's data reads the bonus
  sword->StartTask(sword->RewardRessource());
  RunFor(0.26f);
  EXPECT_EQ(bag->resCount, 5 * 3);
  RunFor(2.0f);
  EXPECT_EQ(bag->resCount % 3, 0);
  EXPECT_GE(bag->resCount, 20 * 3);
  EXPECT_LE(bag->resCount, 29 * 3);
}

struct MissingCase {
  const char* name;
  const char* filled;  // the field as the scene fills it
  const char* left;    // the field left empty
  const char* error;
};

void PrintTo(const MissingCase& c, std::ostream* os) {
  *os << c.name;
}

class SwordWithout : public Harvest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(SwordWithout, ItsReferenceTheSceneFailsToLoad) {
  const MissingCase& c = GetParam();
  std::string text = HarvestSceneText("");
  const auto at = text.find(c.filled);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, std::string(c.filled).size(), c.left);
  SceneBuilder builder(world.engine());
  std::string error;
  EXPECT_FALSE(ReadSceneText(builder, text, "Harvest.json", error));
  EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    References, SwordWithout,
    ::testing::Values(MissingCase{"AnimatorPlayer", R"("animatorPlayer": "model")",
                                  R"("animatorPlayer": null)",
                                  "fields/animatorPlayer: required reference "
                                  "Sword.animatorPlayer is empty"},
                      MissingCase{"PlayerBag", R"("playerBag": "bag")", R"("playerBag": null)",
                                  "fields/playerBag: required reference Sword.playerBag is empty"},
                      MissingCase{"FxPoof", R"("fxPoof": "Prefabs/FX/Poof")", R"("fxPoof": null)",
                                  "fields/fxPoof: required asset Sword.fxPoof is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Harvest, AnAnimatorGoneAtRunTimeIsOneErrorAndNoChop) {
  Build(PileJson("Pile", {0, 0, 4}));
  model->Node().RemoveComponent(*model);
  Step();
  WalkTo(kInReach);
  RunFor(1.0f);
  EXPECT_EQ(world.log.Count(LogLevel::Error, "Sword.animatorPlayer is empty"), 1);
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 1);
  EXPECT_TRUE(Released().empty());
  EXPECT_EQ(Farm("Pile").life, 5);
}

TEST_F(Harvest, ABagGoneDuringTheRewardIsOneErrorAndTheRewardStops) {
  Build("");
  sword->StartTask(sword->RewardRessource());
  RunFor(0.12f);
  const int count = bag->resCount;
  ASSERT_GT(count, 0);
  bag->Node().RemoveComponent(*bag);
  RunFor(2.0f);
  EXPECT_EQ(world.log.Count(LogLevel::Error, "Sword.playerBag is empty"), 1);
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(sword->TaskCount(), 0u);
}

}  // namespace
