// The analytics seam: calls reach the installed sink in order with the game time; the file sink
// writes one JSON line per call, on the second service's flush and at shutdown.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/services/analytics_file_sink.h"
#include "platform/services/recording_analytics_sink.h"
#include "tests/support/test_world.h"

namespace {

// A file that cannot be opened gives an empty list, because the first getline fails. The flush
// test relies on this to show that nothing was written early.
std::vector<std::string> Lines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AnalyticsSink, CurrentIsTheRunningEnginesSinkOrNull) {
  TestWorld w;
  // A running engine alone is not enough: the pointer stays null until a sink is installed.
  EXPECT_EQ(AnalyticsSink::Current(), nullptr);
  auto& sink = AnalyticsSink::Install(w.engine(), std::make_unique<RecordingAnalyticsSink>());
  EXPECT_EQ(AnalyticsSink::Current(), &sink);
}

TEST(AnalyticsSink, CallsAreRecordedInOrderWithTheirArgumentsAndGameTime) {
  TestWorld w;
  // Install hands the sink back as its concrete type, which is what lets the test read Calls()
  // from it.
  auto& sink = AnalyticsSink::Install(w.engine(), std::make_unique<RecordingAnalyticsSink>());
  // 30 steps of the default 1/60 s bring the game time to 0.5, the value expected on the first
  // call.
  w.Steps(30);
  sink.GameStarted("2");
  sink.ReportEvent("level_start", {{"level", "2"}});
  sink.Flush();
  sink.GameFinished("2", true, 2.0f);
  // Flush is recorded as a call of its own, so it takes index 2 between the event and the finish.
  ASSERT_EQ(sink.Calls().size(), 4u);
  const auto& c = sink.Calls();
  EXPECT_EQ(c[0].service, AnalyticsService::Progression);
  EXPECT_EQ(c[0].operation, AnalyticsOperation::GameStarted);
  EXPECT_EQ(c[0].level, "2");
  EXPECT_NEAR(c[0].gameTime, 0.5, 1e-6);
  EXPECT_EQ(c[1].service, AnalyticsService::Events);
  EXPECT_EQ(c[1].eventName, "level_start");
  EXPECT_EQ(c[1].parameters, (std::vector<AnalyticsParameter>{{"level", "2"}}));
  EXPECT_EQ(c[2].operation, AnalyticsOperation::Flush);
  EXPECT_EQ(c[3].operation, AnalyticsOperation::GameFinished);
  EXPECT_TRUE(c[3].levelCompleted);
  EXPECT_EQ(c[3].score, 2.0f);
}

TEST(AnalyticsFileSink, WritesOneJsonLinePerCallWhenTheEventsAreFlushed) {
  TestWorld w;
  // The test does not create the `data` folder itself, so the sink has to cope with a parent
  // folder that is not there yet.
  const auto file = w.TempDir() / "data" / AnalyticsFileSink::kFileName;
  auto& sink = AnalyticsSink::Install(w.engine(), std::make_unique<AnalyticsFileSink>(file));
  // 4 * 0.25 is exactly 1 in binary floating point, so the JSON can be compared as text, including
  // "gameTime":1.0.
  w.Steps(4, 0.25f);
  sink.GameStarted("1");
  sink.ReportEvent("level_finish",
                   {{"level", "1"}, {"result", "win"}, {"time", "12"}, {"progress", "100%"}});
  EXPECT_TRUE(Lines(file).empty()) << "written before the flush";
  sink.Flush();
  const auto lines = Lines(file);
  // The flush adds a line for itself after the two calls that were waiting: 2 + 1 = 3.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(
      lines[0],
      R"({"service":"progression","operation":"gameStarted","arguments":{"level":"1"},"gameTime":1.0})");
  EXPECT_EQ(
      lines[1],
      R"({"service":"events","operation":"reportEvent","arguments":{"eventName":"level_finish",)"
      R"("parameters":{"level":"1","result":"win","time":"12","progress":"100%"}},"gameTime":1.0})");
  EXPECT_EQ(lines[2], R"({"service":"events","operation":"flush","arguments":{},"gameTime":1.0})");
}

TEST(AnalyticsFileSink, WhatIsLeftIsWrittenAtShutdownAndAppendedToEarlierRuns) {
  TestWorld w;
  const auto file = w.TempDir() / AnalyticsFileSink::kFileName;
  {
    AnalyticsFileSink first(file);
    first.GameStarted("1");
    first.Flush();
  }
  {
    // Same file, no Flush: leaving the scope destroys the sink, and that writes its line. It lands
    // at index 2, behind the first sink's gameStarted and flush lines, which shows that the file
    // is appended to and not replaced.
    AnalyticsFileSink second(file);
    second.GameFinished("1", false, 1.0f);
  }
  const auto lines = Lines(file);
  ASSERT_EQ(lines.size(), 3u);
  const auto finished = nlohmann::json::parse(lines[2]);
  EXPECT_EQ(finished["operation"], "gameFinished");
  EXPECT_EQ(finished["arguments"]["levelCompleted"], false);
  EXPECT_EQ(finished["arguments"]["score"], 1.0);
}

TEST(AnalyticsFileSink, AFailedWriteKeepsTheLinesForTheNextFlush) {
  TestWorld w;
  // A regular file stands where the folder should be, so the first flush has no way to open its
  // target.
  const auto blocker = w.WriteFile("blocker", "a file where the data folder should be");
  AnalyticsFileSink sink(blocker / AnalyticsFileSink::kFileName);
  sink.GameStarted("1");
  sink.Flush();
  EXPECT_EQ(w.log.CountContaining(LogLevel::Error, "kept for the next flush"), 1);
  // Putting a real folder in the file's place lets the same sink succeed on its next flush.
  std::filesystem::remove(blocker);
  std::filesystem::create_directory(blocker);
  sink.Flush();
  // The kept gameStarted line, the kept line of the failed flush and the line of the second flush
  // make 3.
  EXPECT_EQ(Lines(blocker / AnalyticsFileSink::kFileName).size(), 3u);
}

}  // namespace
