// The bag on the character's back: the visible stack of the current type, its HUD label, the
// harvest bonus from the store and the reset after the first frame, on a loaded scene.

#include "game/resources/player_bag.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/text_label.h"
#include "tests/game/support/game_world.h"

namespace {

// What the fixture scene holds: the number of piece visuals of each stack of the bag, and the
// number of HUD count labels.
struct Layout {
  std::vector<int> stacks = {10, 0, 0, 10, 0};
  int labels = 5;
};

// The scene text: the HUD with its UI manager and labels "Count<i>" reading "untouched", and the
// character "Player" with its data, child 0 Model and child 1 Bag, whose children Stack<t> hold
// hidden visuals "Piece<t>.<i>". The bag is disabled, as the game scene holds it at home.
std::string SceneText(const Layout& layout) {
  std::string labels, labelRefs;
  for (int i = 0; i < layout.labels; ++i) {
    const std::string n = std::to_string(i);
    labels += std::string(i ? "," : "") + R"({"id": "count)" + n + R"(", "name": "Count)" + n +
              R"(", "components": [{"class": "TextLabel", "fields": {"text": "untouched"}}]})";
    labelRefs += std::string(i ? "," : "") + "\"count" + n + "\"";
  }
  std::string stacks;
  for (std::size_t t = 0; t < layout.stacks.size(); ++t) {
    std::string pieces;
    for (int i = 0; i < layout.stacks[t]; ++i)
      pieces += std::string(i ? "," : "") + R"({"name": "Piece)" + std::to_string(t) + "." +
                std::to_string(i) + R"(", "active": false})";
    stacks += std::string(t ? "," : "") + R"({"name": "Stack)" + std::to_string(t) +
              R"(", "children": [)" + pieces + "]}";
  }
  return R"({"nodes": [
    {"name": "HUD", "components": [
      {"class": "UIManager", "fields": {"textRessourcesCount": [)" +
         labelRefs + R"(]}}],
     "children": [)" +
         labels + R"(]},
    {"id": "player", "name": "Player", "tag": "Player", "components": [
      {"class": "PlayerData", "fields": {"maxLife": 100, "life": 100}}],
     "children": [
      {"name": "Model", "components": [{"class": "AnimParams"}]},
      {"name": "Bag", "components": [
        {"class": "PlayerBag", "enabled": false, "fields": {"playerData": "player"}}],
       "children": [)" +
         stacks + R"(]}]}]})";
}

// The character and its HUD, loaded into a game world.
class Character {
 public:
  Character(GameWorld& w, const Layout& layout = {}) : w_(w) {
    SceneBuilder builder(w.engine());
    std::string error;
    EXPECT_TRUE(ReadSceneText(builder, SceneText(layout), "bag fixture", error)) << error;
    builder.Commit();
    bag = w.engine().FindNode("Player")->Child(1)->GetComponent<PlayerBag>();
  }

  // Indices of the visuals of stack `t` that a player sees.
  std::vector<int> Visible(std::size_t t) const {
    std::vector<int> out;
    const SceneNode* stack = bag->Node().Child(t);
    for (std::size_t i = 0; stack && i < stack->ChildCount(); ++i)
      if (stack->Child(i)->ActiveInHierarchy()) out.push_back(static_cast<int>(i));
    return out;
  }
  // The text of HUD label `i`.
  std::string Label(int i) const {
    return w_.engine().FindNode("Count" + std::to_string(i))->GetComponent<TextLabel>()->text;
  }

  PlayerBag* bag = nullptr;

 private:
  GameWorld& w_;
};

// Visuals 0 .. n - 1.
std::vector<int> FirstPieces(int n) {
  std::vector<int> out;
  for (int i = 0; i < n; ++i) out.push_back(i);
  return out;
}

TEST(PlayerBag, LoadsAsTheReachableManagerWithItsSceneValues) {
  GameWorld w;
  Character c(w);
  EXPECT_EQ(PlayerBag::Instance(), c.bag);
  EXPECT_FALSE(c.bag->Enabled());
  EXPECT_EQ(c.bag->resCount, 0);
  EXPECT_EQ(c.bag->playerData.Get(), w.engine().FindNode("Player")->GetComponent<PlayerData>());
  EXPECT_TRUE(c.Visible(0).empty());
  EXPECT_EQ(c.Label(0), "untouched");
}

TEST(PlayerBag, ASceneWithoutItsPlayerDataFailsToLoad) {
  GameWorld w;
  std::string text = SceneText({});
  const std::string ref = R"("playerData": "player")";
  text.replace(text.find(ref), ref.size(), R"("resCount": 0)");
  SceneBuilder builder(w.engine());
  std::string error;
  EXPECT_FALSE(ReadSceneText(builder, text, "bag fixture", error));
  EXPECT_NE(error.find("playerData"), std::string::npos) << error;
}

// At home the bag is disabled: it works when called and never resets. The teleport enables it:
// 0.1 s after its first frame (six frames at 60 per second) the count and its label are 0, while
// the visuals stay as they were.
TEST(PlayerBag, TheResetComesOneTenthOfASecondAfterTheFirstFrameOfTheEnabledBag) {
  GameWorld w;
  Character c(w);
  c.bag->currentRessource = RessourceManager::IRON_ORE;
  for (int i = 0; i < 3; ++i) c.bag->AddRes();
  w.RunFor(1.0f);
  EXPECT_EQ(c.bag->resCount, 3);
  EXPECT_EQ(c.Visible(3), FirstPieces(3));
  EXPECT_EQ(c.Label(3), "3");
  c.bag->SetEnabled(true);
  w.Step();  // the bag's first frame
  w.Steps(5);
  EXPECT_EQ(c.bag->resCount, 3);
  EXPECT_EQ(c.Label(3), "3");
  w.Step();
  EXPECT_EQ(c.bag->resCount, 0);
  EXPECT_EQ(c.Label(3), "0");
  EXPECT_EQ(c.Visible(3), FirstPieces(3));
  w.RunFor(1.0f);
  for (int label : {0, 1, 2, 4}) EXPECT_EQ(c.Label(label), "untouched") << label;
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
}

struct ShowCase {
  const char* name;
  int count;
  std::vector<int> visible;
  const char* label;
};

void PrintTo(const ShowCase& c, std::ostream* os) {
  *os << c.name;
}

class PlayerBagShows : public ::testing::TestWithParam<ShowCase> {};

// A bridge delivery lowers the count itself and then updates the bag; the bag showed 7 pieces
// before, so every picture below also shows what the update hides.
TEST_P(PlayerBagShows, TheFirstPiecesOfTheStackAndTheCount) {
  const ShowCase& s = GetParam();
  GameWorld w;
  Character c(w);
  c.bag->currentRessource = RessourceManager::IRON_ORE;
  c.bag->resCount = 7;
  c.bag->UpdateResInTheBag();
  c.bag->resCount = s.count;
  c.bag->UpdateResInTheBag();
  EXPECT_EQ(c.Visible(3), s.visible);
  EXPECT_EQ(c.Label(3), s.label);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, PlayerBagShows,
    ::testing::Values(ShowCase{"Zero", 0, {}, "0"}, ShowCase{"Three", 3, FirstPieces(3), "3"},
                      ShowCase{"TwentyFiveOfTen", 25, FirstPieces(10), "25"},
                      ShowCase{"MinusTwo", -2, {}, "-2"},
                      ShowCase{"IntMax", INT_MAX, FirstPieces(10), "2147483647"},
                      ShowCase{"IntMin", INT_MIN, {}, "-2147483648"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerBag, TouchesOnlyTheStackAndLabelOfItsType) {
  GameWorld w;
  Character c(w);
  c.bag->AddRes();
  c.bag->AddRes();
  c.bag->currentRessource = RessourceManager::IRON_ORE;
  c.bag->AddRes();
  c.bag->ClearBag();
  EXPECT_EQ(c.Visible(0), FirstPieces(2));
  EXPECT_EQ(c.Label(0), "2");
  EXPECT_TRUE(c.Visible(3).empty());
  EXPECT_EQ(c.Label(3), "3");
  for (int label : {1, 2, 4}) EXPECT_EQ(c.Label(label), "untouched") << label;
}

struct BonusCase {
  const char* name;
  int additioner;  // stored under "additioner"
  int calls;
  int count;
};

void PrintTo(const BonusCase& c, std::ostream* os) {
  *os << c.name;
}

class PlayerBagBonus : public ::testing::TestWithParam<BonusCase> {};

// The bonus comes from the store through the character's data on its first frame, as in play.
TEST_P(PlayerBagBonus, EachAdditionAddsTheBonusPlusOne) {
  const BonusCase& b = GetParam();
  GameWorld w;
  w.store().Set("additioner", b.additioner);
  Character c(w);
  w.Step();
  c.bag->currentRessource = RessourceManager::IRON_ORE;
  for (int i = 0; i < b.calls; ++i) c.bag->AddRes();
  EXPECT_EQ(c.bag->resCount, b.count);
  EXPECT_EQ(c.Label(3), std::to_string(b.count));
  EXPECT_EQ(c.Visible(3), FirstPieces(std::min(b.count, 10)));
  // The bag is a display: the stored counts are the inventory's.
  EXPECT_FALSE(w.store().HasKey("Item3"));
}

INSTANTIATE_TEST_SUITE_P(
    Bonus, PlayerBagBonus,
    ::testing::Values(BonusCase{"NoBonus", 0, 1, 1}, BonusCase{"BonusTwo", 2, 1, 3},
                      BonusCase{"IronOrePieceWithBonusTwo", 2, 20, 60},
                      BonusCase{"HugeBonusSaturates", INT_MAX, 2, INT_MAX},
                      BonusCase{"HugeNegativeBonusSaturates", INT_MIN, 3, INT_MIN}),
    [](const auto& info) { return std::string(info.param.name); });

struct BulkCase {
  const char* name;
  int additioner;
  int start;           // the count before
  std::int64_t times;  // additions made at once
  int count;           // the count after
};

void PrintTo(const BulkCase& c, std::ostream* os) {
  *os << c.name;
}

class PlayerBagBulk : public ::testing::TestWithParam<BulkCase> {};

// Many additions at once end where as many single additions would, shown once; none at all for
// no addition (the label keeps its text).
TEST_P(PlayerBagBulk, AddsWhatAsManyAdditionsWould) {
  const BulkCase& b = GetParam();
  GameWorld w;
  w.store().Set("additioner", b.additioner);
  Character c(w);
  w.Step();
  c.bag->currentRessource = RessourceManager::IRON_ORE;
  c.bag->resCount = b.start;
  c.bag->AddResTimes(b.times);
  EXPECT_EQ(c.bag->resCount, b.count);
  EXPECT_EQ(c.Label(3), b.times > 0 ? std::to_string(b.count) : "untouched");
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerBagBulk,
    ::testing::Values(BulkCase{"ThreeWithBonusTwo", 2, 1, 3, 10},
                      BulkCase{"NegativeBonus", -3, 10, 4, 2}, BulkCase{"NoAddition", 2, 7, 0, 7},
                      BulkCase{"FewerThanNone", 2, 7, -4, 7},
                      BulkCase{"TwoToThe31CallsAtTheLargestBonus", INT_MAX, -5,
                               std::int64_t{INT_MAX} + 3, INT_MAX},
                      BulkCase{"ThreeCallsAtTheSmallestBonus", INT_MIN, 5, 3, INT_MIN},
                      BulkCase{"TwoToThe40CallsFromTheFloor", 0, INT_MIN, std::int64_t{1} << 40,
                               INT_MAX}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerBag, TheSumIsTakenWholeBeforeItIsSaturated) {
  GameWorld w;
  w.store().Set("additioner", INT_MAX);
  Character c(w);
  w.Step();
  c.bag->resCount = -5;
  c.bag->AddRes();
  EXPECT_EQ(c.bag->resCount, INT_MAX - 4);
}

TEST(PlayerBag, RemoveResTakesOneAndGoesBelowZero) {
  GameWorld w;
  Character c(w);
  c.bag->AddRes();
  c.bag->AddRes();
  for (int i = 0; i < 4; ++i) c.bag->RemoveRes();
  EXPECT_EQ(c.bag->resCount, -2);
  EXPECT_TRUE(c.Visible(0).empty());
  EXPECT_EQ(c.Label(0), "-2");
  c.bag->resCount = INT_MIN;
  c.bag->RemoveRes();
  EXPECT_EQ(c.bag->resCount, INT_MIN);
}

struct EnoughCase {
  bool isBuild;
  int count;
  bool enough;
};

TEST(PlayerBag, IsEnoughtOnlyForAPositiveCountAndNotABuilding) {
  GameWorld w;
  Character c(w);
  for (const EnoughCase& e :
       {EnoughCase{true, 5, false}, EnoughCase{true, 0, false}, EnoughCase{false, 0, false},
        EnoughCase{false, -2, false}, EnoughCase{false, 1, true}, EnoughCase{false, 25, true}}) {
    c.bag->resCount = e.count;
    EXPECT_EQ(c.bag->IsEnought(e.isBuild), e.enough)
        << "isBuild " << e.isBuild << ", count " << e.count;
  }
}

struct MissingCase {
  const char* name;
  Layout layout;
  const char* error;
  bool stackMissing;
  std::vector<int> visible;  // of the iron-ore stack, when the bag has it
  const char* label;         // of the iron-ore label, when the HUD has it
};

void PrintTo(const MissingCase& c, std::ostream* os) {
  *os << c.name;
}

class PlayerBagMissing : public ::testing::TestWithParam<MissingCase> {};

// The iron-ore type without a stack or a label: each update writes one error for it and leaves it
// out; the rest is still shown.
TEST_P(PlayerBagMissing, OneErrorPerUpdateAndTheRestShown) {
  const MissingCase& m = GetParam();
  GameWorld w;
  Character c(w, m.layout);
  c.bag->currentRessource = RessourceManager::IRON_ORE;
  for (int count : {0, 25, -2}) {
    w.log.Clear();
    c.bag->resCount = count;
    c.bag->UpdateResInTheBag();
    EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 1) << count;
    EXPECT_EQ(w.log.Count(LogLevel::Error, m.error), 1) << count;
  }
  c.bag->AddRes();
  EXPECT_EQ(c.bag->resCount, -1);
  c.bag->AddRes();
  c.bag->AddRes();
  EXPECT_EQ(c.bag->resCount, 1);
  if (m.label) {
    EXPECT_EQ(c.Label(3), m.label);
  }
  if (!m.stackMissing) {
    EXPECT_EQ(c.Visible(3), m.visible);
  }
  for (std::size_t t = 0; t < 3; ++t) EXPECT_TRUE(c.Visible(t).empty()) << t;
  w.log.Clear();
  c.bag->ClearBag();
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), m.stackMissing ? 1 : 0);
}

// Built one by one: the optimiser warns of an uninitialised vector when the cases are nested
// temporaries in the generator's argument list.
std::vector<MissingCase> MissingCases() {
  std::vector<MissingCase> cases(2);
  cases[0].name = "TwoStacksOnly";
  cases[0].layout.stacks = {10, 10};
  cases[0].layout.labels = 5;
  cases[0].error = "PlayerBag has no stack 3: its node has 2 children";
  cases[0].stackMissing = true;
  cases[0].label = "1";
  cases[1].name = "TwoLabelsOnly";
  cases[1].layout.stacks = {10, 0, 0, 10};
  cases[1].layout.labels = 2;
  cases[1].error = "UIManager.textRessourcesCount has no entry 3";
  cases[1].stackMissing = false;
  cases[1].visible = FirstPieces(1);
  cases[1].label = nullptr;
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, PlayerBagMissing, ::testing::ValuesIn(MissingCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayerBag, ATypeBelowZeroNamesNeitherAStackNorALabel) {
  GameWorld w;
  Character c(w);
  c.bag->currentRessource = static_cast<RessourceType>(-1);
  c.bag->resCount = 25;
  c.bag->UpdateResInTheBag();
  EXPECT_EQ(w.log.Count(LogLevel::Error, "PlayerBag has no stack -1: its node has 5 children"), 1);
  EXPECT_EQ(w.log.Count(LogLevel::Error, "UIManager.textRessourcesCount has no entry -1"), 1);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 2);
  for (std::size_t t = 0; t < 5; ++t) EXPECT_TRUE(c.Visible(t).empty()) << t;
}

TEST(PlayerBag, ALabelThatIsGoneIsOneErrorAndTheStackIsStillShown) {
  GameWorld w;
  Character c(w);
  c.bag->currentRessource = RessourceManager::IRON_ORE;
  w.engine().Destroy(*w.engine().FindNode("Count3"));
  w.Step();
  c.bag->AddRes();
  EXPECT_EQ(w.log.Count(LogLevel::Error, "UIManager.textRessourcesCount[3] is empty"), 1);
  EXPECT_EQ(c.Visible(3), FirstPieces(1));
}

TEST(PlayerBag, TheResetWithoutALabelIsOneErrorAndStillEmptiesTheCount) {
  GameWorld w;
  Character c(w, {{10, 0, 0, 10}, 2});
  c.bag->currentRessource = RessourceManager::IRON_ORE;
  c.bag->resCount = 4;
  c.bag->SetEnabled(true);
  w.RunFor(0.2f);
  EXPECT_EQ(c.bag->resCount, 0);
  EXPECT_EQ(w.log.Count(LogLevel::Error, "UIManager.textRessourcesCount has no entry 3"), 1);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 1);
}

TEST(PlayerBag, WithoutItsPlayerDataAnAdditionIsOneErrorAndChangesNothing) {
  GameWorld w;
  Character c(w);
  c.bag->resCount = 2;
  c.bag->UpdateResInTheBag();
  w.engine().FindNode("Player")->RemoveComponent<PlayerData>();
  w.Step();
  c.bag->AddRes();
  EXPECT_EQ(w.log.Count(LogLevel::Error, "PlayerBag.playerData is empty"), 1);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(c.bag->resCount, 2);
  EXPECT_EQ(c.Visible(0), FirstPieces(2));
  EXPECT_EQ(c.Label(0), "2");
}

TEST(PlayerBag, WithoutTheHudTheStackIsStillShown) {
  GameWorld w;
  Character c(w);
  w.engine().Destroy(*w.engine().FindNode("HUD"));
  w.Step();
  c.bag->AddRes();
  EXPECT_EQ(w.log.Count(LogLevel::Error, "UIManager is NULL"), 1);
  EXPECT_EQ(c.Visible(0), FirstPieces(1));
}

}  // namespace
