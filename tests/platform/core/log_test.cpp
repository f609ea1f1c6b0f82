/*
 * Shows how log messages reach their listeners: captures stack, so an inner and an outer one both
 * record a message, whereas a ScopedLogSink takes messages away from the sink before it until it
 * is destroyed.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(LogCapture, CollectsMessagesWithTheirLevel) {
  LogCapture capture;
  Log::Info("hello");
  Log::Warning("careful");
  Log::Error("broken");
  Log::Error("broken");
  EXPECT_EQ(capture.Count(LogLevel::Info, "hello"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Warning, "careful"), 1);
  EXPECT_EQ(capture.Count(LogLevel::Error, "broken"), 2);
  EXPECT_EQ(capture.Count(LogLevel::Info, "broken"), 0);
  // The text rok lies inside broken, which was logged twice, so a partial match gives 2.
  EXPECT_EQ(capture.CountContaining(LogLevel::Error, "rok"), 2);
}

TEST(LogCapture, NestedCapturesBothSeeMessages) {
  LogCapture outer;
  {
    LogCapture inner;
    Log::Info("x");
    EXPECT_EQ(inner.Entries().size(), 1u);
  }
  Log::Info("y");
  EXPECT_EQ(outer.Entries().size(), 2u);
}

TEST(ScopedLogSink, SendsMessagesToItsSinkWhileItLivesThenToThePreviousOne) {
  std::vector<std::string> outer, inner;
  const ScopedLogSink outerSink([&](const LogEntry& e) { outer.push_back(e.message); });
  {
    const ScopedLogSink innerSink([&](const LogEntry& e) { inner.push_back(e.message); });
    Log::Info("inside");
  }
  // The inner sink is gone by now, so the outer one receives again.
  Log::Warning("after");
  EXPECT_EQ(inner, std::vector<std::string>{"inside"});
  EXPECT_EQ(outer, std::vector<std::string>{"after"});
}

}  // namespace
