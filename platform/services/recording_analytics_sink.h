#pragma once
// An analytics sink that keeps every call in memory, for tests and tools.

#include <vector>

#include "platform/services/analytics_sink.h"

class RecordingAnalyticsSink final : public AnalyticsSink {
 public:
  // Every call received, oldest first.
  const std::vector<AnalyticsCall>& Calls() const { return calls_; }
  void Clear() { calls_.clear(); }

 protected:
  void Receive(AnalyticsCall call) override { calls_.push_back(std::move(call)); }

 private:
  std::vector<AnalyticsCall> calls_;
};
