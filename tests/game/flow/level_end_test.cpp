// The end of an expedition level: the victory at the last enemy death (panel and Next button
// popping in, the character stopped, the win reported, the level counter raised, once) and the
// character's death (the Next button alone, the loss reported), and the counter a later run
// reads from the same store. Deaths of enemies are driven through
// LevelManager::Instance()->CheckEnnemisLife(), the call a dying enemy makes.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "game/flow/level_manager.h"
#include "game/flow/progress_keys.h"
#include "game/resources/player_controller.h"
#include "platform/services/haptic_feedback.h"
#include "tests/game/flow/level_fixture.h"
#include "tests/support/near.h"

namespace {

// These match the scales the fixture's scene gives LevelComplete and BtnNext, so the two places
// must change together.
constexpr Vec3 kPanelScale{2, 2, 2};
constexpr Vec3 kButtonScale{1.5f, 1.5f, 1.5f};

void EnemyDies() {
  LevelManager::Instance()->CheckEnnemisLife();
}

// The pulse record is static, so the count covers everything since the last
// HapticFeedback::Reset().
int SuccessPulses() {
  int n = 0;
  for (HapticPulse p : HapticFeedback::Recorded()) n += p == HapticPulse::Success ? 1 : 0;
  return n;
}

// The level_finish reports sent so far, as their "level" and "result" parameters.
std::vector<std::string> Finishes(GameWorld& world) {
  // Reads the parameters by position, level first and result second; at() throws if a report
  // carries fewer than two, which fails the test. A win on level 1 gives "1 win".
  std::vector<std::string> out;
  for (const AnalyticsCall& call : world.analytics().Calls())
    if (call.eventName == "level_finish")
      out.push_back(call.parameters.at(0).value + " " + call.parameters.at(1).value);
  return out;
}

class LevelEnd : public ::testing::Test {
 protected:
  // Cleared on both sides, so a test neither counts pulses left by an earlier one nor leaves its
  // own behind.
  LevelEnd() { HapticFeedback::Reset(); }
  ~LevelEnd() override { HapticFeedback::Reset(); }

  // How far a push of the stick up for 0.2 s walks the character.
  float Walked() {
    // Twelve steps for 0.2 s means 60 steps a second. At the scene's speed of 6 a full push covers
    // about 6 * 0.2 = 1.2 units, which is why a walking character is expected to pass 1.0 and a
    // stopped one to give exactly 0. The stick is released before returning, so later steps don't
    // add movement.
    const Vec3 before = level.Player().Position();
    level.Push({0, 1});
    level.world.Steps(12);
    level.Push({0, 0});
    return (level.Player().Position() - before).Length();
  }

  Level level;
};

TEST_F(LevelEnd, TheLastOfThreeEnemyDeathsWinsTheLevelAndAFourthOnlyCounts) {
  level.Load();
  level.Arrive(RessourceManager::BROKEN_BRICK, LevelManager::PRAIRIE);
  ASSERT_GT(Walked(), 1.0f);

  EnemyDies();
  EnemyDies();
  // Half a second of frames, so a win that fired late after two deaths would show up here too.
  level.world.Steps(30);
  EXPECT_FALSE(level.Shown("LevelComplete"));
  EXPECT_FALSE(level.Shown("BtnNext"));
  EXPECT_GT(Walked(), 1.0f) << "the character still walks after two deaths";
  EXPECT_TRUE(Finishes(level.world).empty());
  EXPECT_EQ(SuccessPulses(), 0);
  EXPECT_EQ(level.world.store().Get(ProgressKeys::kLevelDisplay), 1);

  EnemyDies();
  EXPECT_TRUE(level.Shown("LevelComplete"));
  EXPECT_TRUE(level.Shown("BtnNext"));
  // The bounce is sampled near its overshoot: at 0.3 s the panel should be near 2 * 1.1 = 2.2 and
  // the button near 1.5 * 1.1 = 1.65. By 0.55 s both must have settled on exactly their resting
  // scale, hence the exact comparison there.
  level.world.RunFor(0.3f);
  EXPECT_THAT(level.Node("LevelComplete").LocalScale(), Vec3Near(kPanelScale * 1.1f, 0.05f));
  EXPECT_THAT(level.Node("BtnNext").LocalScale(), Vec3Near(kButtonScale * 1.1f, 0.05f));
  level.world.RunFor(0.25f);
  EXPECT_EQ(level.Node("LevelComplete").LocalScale(), kPanelScale);
  EXPECT_EQ(level.Node("BtnNext").LocalScale(), kButtonScale);
  EXPECT_EQ(Walked(), 0.0f) << "the won level stops the character";
  // The report carries the level just played, 1, while the store already holds 2.
  EXPECT_EQ(Finishes(level.world), std::vector<std::string>{"1 win"});
  EXPECT_EQ(SuccessPulses(), 1);
  EXPECT_EQ(level.world.store().Get(ProgressKeys::kLevelDisplay), 2);
  EXPECT_TRUE(level.Manager().IsEnd());

  // Counts calls of every kind, so that an extra report under another event name would be noticed
  // as well.
  const std::size_t calls = level.world.analytics().Calls().size();
  EnemyDies();
  level.world.Steps(3);
  // The kill count goes on past the win, while panel, button, reports, pulses and stored counter
  // stay as they were.
  EXPECT_EQ(level.Manager().nbEnnemisKilled, 4);
  EXPECT_EQ(level.Node("LevelComplete").LocalScale(), kPanelScale) << "no second bounce";
  EXPECT_EQ(level.Node("BtnNext").LocalScale(), kButtonScale);
  EXPECT_EQ(level.world.analytics().Calls().size(), calls);
  EXPECT_EQ(SuccessPulses(), 1);
  EXPECT_EQ(level.world.store().Get(ProgressKeys::kLevelDisplay), 2);
  EXPECT_EQ(level.world.log.CountLevel(LogLevel::Error), 0);
}

// One row of the win test: the state of the store before the level, and what the win must report
// and leave behind. The reported level is the value before the raise, so a row with 3 stored
// reports "3" and leaves 4.
struct Counter {
  const char* name;
  std::optional<int> stored;  // "levelDisplay" before the level; nullopt: absent
  bool startReported;         // the teleport's start report ran
  const char* reported;       // the level of the win's finish report
  int after;                  // "levelDisplay" after the win
};
// GoogleTest finds this by argument lookup and prints the row's name in failures instead of its
// raw bytes.
void PrintTo(const Counter& c, std::ostream* os) {
  *os << c.name;
}

class WinOnStore : public LevelEnd, public ::testing::WithParamInterface<Counter> {};

TEST_P(WinOnStore, ReportsTheCounterAndThenRaisesIt) {
  const Counter& c = GetParam();
  // Written before Load(), so the whole run sees the value; a nullopt row leaves the key absent.
  if (c.stored) level.world.store().Set(ProgressKeys::kLevelDisplay, *c.stored);
  level.Load();
  level.Arrive(RessourceManager::BROKEN_BRICK, LevelManager::PRAIRIE, c.startReported);
  for (int i = 0; i < 3; ++i) EnemyDies();
  EXPECT_EQ(Finishes(level.world), std::vector<std::string>{std::string(c.reported) + " win"});
  EXPECT_EQ(level.world.store().Get(ProgressKeys::kLevelDisplay), c.after);
}

// The two rows without a key differ only in the start report: with it the level counts as 1 and
// becomes 2, without it the win reads 0 and leaves 1. At INT_MAX the counter must stay put,
// because adding 1 would overflow.
INSTANTIATE_TEST_SUITE_P(
    Stores, WinOnStore,
    ::testing::Values(Counter{"FreshStoreAfterTheStartReport", std::nullopt, true, "1", 2},
                      Counter{"LevelThree", 3, true, "3", 4},
                      Counter{"NoKeyAndNoStartReport", std::nullopt, false, "0", 1},
                      Counter{"CounterAtTheTop", INT_MAX, true, "2147483647", INT_MAX}),
    [](const auto& info) { return std::string(info.param.name); });

// A death isn't the end of the level for the manager: IsEnd() stays false and the counter stays at
// 1, so three enemy deaths afterwards must still give the full victory.
TEST_F(LevelEnd, ADeathShowsOnlyTheButtonAndALaterVictoryStillWins) {
  level.Load();
  level.Arrive(RessourceManager::BROKEN_BRICK, LevelManager::PRAIRIE);

  PlayerController::Instance()->Die();
  EXPECT_TRUE(level.Shown("BtnNext"));
  EXPECT_FALSE(level.Shown("LevelComplete"));
  level.world.RunFor(0.6f);
  EXPECT_EQ(level.Node("BtnNext").LocalScale(), kButtonScale);
  EXPECT_EQ(Walked(), 0.0f) << "the dead character does not walk";
  EXPECT_TRUE(level.Node("Model").GetComponent<AnimParams>()->GetBool("death"));
  EXPECT_EQ(Finishes(level.world), std::vector<std::string>{"1 lose"});
  EXPECT_FALSE(level.Manager().IsEnd());
  EXPECT_EQ(level.world.store().Get(ProgressKeys::kLevelDisplay), 1);

  for (int i = 0; i < 3; ++i) EnemyDies();
  // One frame is enough to start the new bounce, which takes the button below its resting 1.5
  // although it was already showing at full size.
  level.world.Step();
  EXPECT_TRUE(level.Shown("LevelComplete"));
  EXPECT_LT(level.Node("BtnNext").LocalScale().x, kButtonScale.x) << "the button bounces again";
  level.world.RunFor(0.6f);
  EXPECT_EQ(level.Node("BtnNext").LocalScale(), kButtonScale);
  EXPECT_EQ(level.Node("LevelComplete").LocalScale(), kPanelScale);
  // Both reports name level 1, since the loss doesn't raise the counter; only the win moves it to
  // 2.
  EXPECT_EQ(Finishes(level.world), (std::vector<std::string>{"1 lose", "1 win"}));
  EXPECT_EQ(level.world.store().Get(ProgressKeys::kLevelDisplay), 2);
  EXPECT_EQ(level.world.log.CountLevel(LogLevel::Error), 0);
}

// Builds its own Level rather than using the fixture, because the layout has to leave the
// controller's playerMovement field out of the scene.
TEST(LevelDeath, WithoutTheMovementGivesOneErrorAndStillShowsTheButtonAndReportsTheLoss) {
  Level level({.controllerFields = ""});
  level.Load();
  level.Arrive(RessourceManager::BROKEN_BRICK, LevelManager::PRAIRIE);
  PlayerController::Instance()->Die();
  // Together the two checks demand that the single error is the one naming the missing field, so
  // the rest of the death sequence adds none.
  EXPECT_EQ(level.world.log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(level.world.log.CountContaining(LogLevel::Error, "PlayerController.playerMovement"), 1);
  EXPECT_TRUE(level.Shown("BtnNext"));
  EXPECT_EQ(Finishes(level.world), std::vector<std::string>{"1 lose"});
}

// One way for the first run to end, and what the following run must find: a win moves the counter
// from 1 to 2, a death leaves it at 1.
struct Run {
  const char* name;
  bool won;
  int stored;        // "levelDisplay" that the next run reads
  const char* next;  // the level the next run's start reports
};
void PrintTo(const Run& c, std::ostream* os) {
  *os << c.name;
}

class NextRun : public ::testing::TestWithParam<Run> {};

TEST_P(NextRun, ReadsTheCounterThatTheLevelLeftInTheStore) {
  // Shared by both runs, so the second Level gets its store from the same files as the first.
  const auto files = std::make_shared<LevelFiles>();
  {
    // The inner block destroys the first run before the second is built, so the two never coexist
    // and the counter has to come through the store.
    Level first({}, files);
    first.Load();
    first.Arrive(RessourceManager::BROKEN_BRICK, LevelManager::PRAIRIE);
    if (GetParam().won)
      for (int i = 0; i < 3; ++i) EnemyDies();
    else
      PlayerController::Instance()->Die();
    first.world.Step();
  }
  Level next({}, files);
  // Checked before Load() and Arrive(), whose start report could itself fill in the counter. The
  // default of -1 tells an absent key from a stored value.
  EXPECT_EQ(next.world.store().Get(ProgressKeys::kLevelDisplay, -1), GetParam().stored);
  next.Load();
  next.Arrive(RessourceManager::IRON_ORE, LevelManager::NEIGE);
  // An assertion, because front() on an empty list would be undefined.
  ASSERT_FALSE(next.world.analytics().Calls().empty());
  EXPECT_EQ(next.world.analytics().Calls().front().level, GetParam().next);
}

INSTANTIATE_TEST_SUITE_P(Runs, NextRun,
                         ::testing::Values(Run{"AfterAWin", true, 2, "2"},
                                           Run{"AfterADeath", false, 1, "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
