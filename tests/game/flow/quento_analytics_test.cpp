// Level analytics on the game's store: the level counter, the play time and the reports to the
// two analytics services, in their order and with their arguments.

#include "game/flow/quento_analytics.h"

#include <gtest/gtest.h>

#include "game/flow/progress_keys.h"
#include "platform/services/recording_analytics_sink.h"
#include "tests/game/support/game_world.h"

namespace {

// Drives the level analytics component through starts, frames and ends, then reads what reached
// the recording sink, the store and the log. A start reads or creates the level counter, sends its
// reports and begins counting time; stepping the world adds play time; an end stops the count and
// reports level, result, time and progress. Both share the counter under kLevelDisplay, which an
// end leaves unchanged. The sink keeps every call until cleared, so tests pick reports by
// position.
class QuentoAnalyticsTest : public ::testing::Test {
 protected:
  // Must stay the first member: the two references below are bound to objects inside this world,
  // and members are initialized in the order declared.
  GameWorld w;
  RecordingAnalyticsSink& sink = w.analytics();
  QuentoAnalytics& analytics = w.engine().CreateNode("Analytics").AddComponent<QuentoAnalytics>();

  const std::vector<AnalyticsCall>& Calls() const { return sink.Calls(); }
  // The parameters of the level_finish report (the last call).
  std::vector<AnalyticsParameter> FinishParameters() const {
    // ASSERT macros need a function returning void, so an empty list is reported here and the next
    // line returns before back() is called on it.
    EXPECT_FALSE(Calls().empty());
    if (Calls().empty()) return {};
    EXPECT_EQ(Calls().back().eventName, "level_finish");
    return Calls().back().parameters;
  }
};

TEST_F(QuentoAnalyticsTest, TheFirstLevelStartCreatesTheCounterAndReportsLevelOne) {
  EXPECT_FALSE(w.store().HasKey(ProgressKeys::kLevelDisplay));
  analytics.AnalyseStart();
  EXPECT_EQ(w.store().Get(ProgressKeys::kLevelDisplay), 1);
  // The order matters: the start for the progression service, the event, then the flush that
  // follows it.
  ASSERT_EQ(Calls().size(), 3u);
  EXPECT_EQ(Calls()[0].service, AnalyticsService::Progression);
  EXPECT_EQ(Calls()[0].operation, AnalyticsOperation::GameStarted);
  EXPECT_EQ(Calls()[0].level, "1");
  EXPECT_EQ(Calls()[1].service, AnalyticsService::Events);
  EXPECT_EQ(Calls()[1].operation, AnalyticsOperation::ReportEvent);
  EXPECT_EQ(Calls()[1].eventName, "level_start");
  EXPECT_EQ(Calls()[1].parameters, (std::vector<AnalyticsParameter>{{"level", "1"}}));
  EXPECT_EQ(Calls()[2].service, AnalyticsService::Events);
  EXPECT_EQ(Calls()[2].operation, AnalyticsOperation::Flush);
  EXPECT_EQ(w.log.Count(LogLevel::Info, "Start! Level : 1"), 1);
  EXPECT_TRUE(analytics.CountTime());
}

TEST_F(QuentoAnalyticsTest, AStartReportsTheStoredLevelAndLeavesItAsItIs) {
  w.store().Set(ProgressKeys::kLevelDisplay, 7);
  analytics.AnalyseStart();
  EXPECT_EQ(w.store().Get(ProgressKeys::kLevelDisplay), 7);
  EXPECT_EQ(Calls()[0].level, "7");
  EXPECT_EQ(w.log.Count(LogLevel::Info, "Start! Level : 7"), 1);
}

TEST_F(QuentoAnalyticsTest, AVictoryInLevelThreeReportsAWinWithFullProgress) {
  w.store().Set(ProgressKeys::kLevelDisplay, 3);
  analytics.AnalyseStart();
  // Ten frames of 0.5 s make the 5 seconds reported below.
  w.Steps(10, 0.5f);
  // Drops the three calls of the start, so index 0 is the first call of the end.
  sink.Clear();
  analytics.AnalyseEnd(true);
  ASSERT_EQ(Calls().size(), 2u) << "no flush follows the finish report";
  EXPECT_EQ(Calls()[0].operation, AnalyticsOperation::GameFinished);
  EXPECT_EQ(Calls()[0].level, "3");
  EXPECT_TRUE(Calls()[0].levelCompleted);
  // The score sent is the level number, here 3.
  EXPECT_EQ(Calls()[0].score, 3.0f);
  EXPECT_EQ(FinishParameters(),
            (std::vector<AnalyticsParameter>{
                {"level", "3"}, {"result", "win"}, {"time", "5"}, {"progress", "100%"}}));
  EXPECT_EQ(w.log.Count(LogLevel::Info, "Win! Level : 3"), 1);
  // Raising the counter after a victory is the level manager's step.
  EXPECT_EQ(w.store().Get(ProgressKeys::kLevelDisplay), 3);
}

TEST_F(QuentoAnalyticsTest, ADeathReportsALossWithNoProgressAndKeepsTheLevel) {
  w.store().Set(ProgressKeys::kLevelDisplay, 2);
  analytics.AnalyseStart();
  w.Steps(3, 0.5f);
  analytics.AnalyseEnd(false);
  // The sink was not cleared: three start calls and two end calls make five, and the last but one
  // is the finish sent to the progression service. The time is 3 x 0.5 = 1.5 s, reported as "1".
  EXPECT_FALSE(Calls()[Calls().size() - 2].levelCompleted);
  EXPECT_EQ(FinishParameters(),
            (std::vector<AnalyticsParameter>{
                {"level", "2"}, {"result", "lose"}, {"time", "1"}, {"progress", "0%"}}));
  EXPECT_EQ(w.log.Count(LogLevel::Info, "Fail! Level : 2"), 1);
  EXPECT_EQ(w.store().Get(ProgressKeys::kLevelDisplay), 2);
}

struct PlayTime {
  const char* name;
  int frames;
  float dt;
  const char* reported;
};

// Takes the parameter interface rather than TestWithParam, which would bring in a second
// ::testing::Test base beside the fixture's.
class ReportedTime : public QuentoAnalyticsTest, public ::testing::WithParamInterface<PlayTime> {};

TEST_P(ReportedTime, IsThePlayTimeTruncatedToWholeSeconds) {
  analytics.AnalyseStart();
  w.Steps(GetParam().frames, GetParam().dt);
  analytics.AnalyseEnd(true);
  // Parameters come as level, result, time, progress, so index 2 is the time.
  EXPECT_EQ(FinishParameters()[2], (AnalyticsParameter{"time", GetParam().reported}));
}

// The sums lie just under or over a whole second: 129 x 0.1 is 12.9 and gives "12", and 5999 x
// 0.01 is 59.99 and gives "59". At 60 frames a second, 3601 frames pass 60 s by one frame, which
// leaves room for rounding.
INSTANTIATE_TEST_SUITE_P(Times, ReportedTime,
                         ::testing::Values(PlayTime{"None", 0, 0.01f, "0"},
                                           PlayTime{"TwelvePointNine", 129, 0.1f, "12"},
                                           PlayTime{"FiftyNinePointNineNine", 5999, 0.01f, "59"},
                                           PlayTime{"SixtyAtSixtyFps", 3601, 1.0f / 60.0f, "60"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuentoAnalyticsTest, TheCountStopsAtTheEndAndRestartsFromZero) {
  analytics.AnalyseStart();
  w.Steps(4, 0.25f);
  analytics.AnalyseEnd(true);
  w.Steps(8, 0.25f);
  EXPECT_FALSE(analytics.CountTime());
  // Four frames of 0.25 s make 1 s; the eight frames after the end would have raised it to 3 s.
  EXPECT_FLOAT_EQ(analytics.TimeSpend(), 1.0f);
  analytics.AnalyseStart();
  EXPECT_FLOAT_EQ(analytics.TimeSpend(), 0.0f);
}

TEST_F(QuentoAnalyticsTest, AnEndWithoutAStartReportsNoTimeAndTheStoredLevel) {
  w.store().Set(ProgressKeys::kLevelDisplay, 5);
  // These frames run before any start, so they must not count as play time.
  w.Steps(30);
  analytics.AnalyseEnd(false);
  ASSERT_EQ(Calls().size(), 2u);
  EXPECT_EQ(Calls()[0].level, "5");
  EXPECT_EQ(FinishParameters(),
            (std::vector<AnalyticsParameter>{
                {"level", "5"}, {"result", "lose"}, {"time", "0"}, {"progress", "0%"}}));
}

TEST_F(QuentoAnalyticsTest, AnEndBeforeAnyLevelEverStartedReportsLevelZero) {
  analytics.AnalyseEnd(true);
  // A missing counter reads as 0, and unlike a start, an end does not create it.
  EXPECT_EQ(Calls()[0].level, "0");
  EXPECT_EQ(w.log.Count(LogLevel::Info, "Win! Level : 0"), 1);
  EXPECT_FALSE(w.store().HasKey(ProgressKeys::kLevelDisplay));
}

TEST(QuentoAnalyticsWithoutSink, StillKeepsTheCounterAndLogsAndSaysTheReportIsLost) {
  GameWorld w(/*withAnalytics=*/false);
  QuentoAnalytics& analytics = w.engine().CreateNode("Analytics").AddComponent<QuentoAnalytics>();
  analytics.AnalyseStart();
  EXPECT_EQ(w.store().Get(ProgressKeys::kLevelDisplay), 1);
  EXPECT_EQ(w.log.Count(LogLevel::Info, "Start! Level : 1"), 1);
  // A start makes three calls when there is a sink, yet without one the loss is logged once.
  EXPECT_EQ(w.log.CountContaining(LogLevel::Error, "no analytics sink"), 1);
}

}  // namespace
