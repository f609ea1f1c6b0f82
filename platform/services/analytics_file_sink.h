#pragma once
// The built-in analytics sink: each call becomes one JSON line
//   {"service":"events","operation":"reportEvent","arguments":{...},"gameTime":12.5}
// appended to a file in the data dir. Lines are buffered and written when the second service
// flushes and when the sink is destroyed (engine shutdown). A failed write logs an error and
// keeps the lines for the next flush.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/services/analytics_sink.h"

class AnalyticsFileSink final : public AnalyticsSink {
 public:
  // Name of the file inside the data dir.
  static constexpr const char* kFileName = "analytics.jsonl";

  explicit AnalyticsFileSink(std::filesystem::path file);
  ~AnalyticsFileSink() override;

  const std::filesystem::path& File() const { return file_; }
  // The JSON line written for `call` (without its newline).
  static std::string Line(const AnalyticsCall& call);

 protected:
  void Receive(AnalyticsCall call) override;

 private:
  // Appends the buffered lines to the file; true when none is left.
  bool WriteBuffered();

  std::filesystem::path file_;
  std::string buffered_;
};
