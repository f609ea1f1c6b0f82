/*
 * Turns each analytics call into one line of JSON text, gathers the lines in memory and appends
 * them to a file in batches. Receive adds every line to buffered_, a flush call hands the batch to
 * WriteBuffered, and the destructor makes a last attempt with whatever is left. The batch is
 * dropped only after a write that succeeded as a whole.
 */
#include "platform/services/analytics_file_sink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/log.h"

AnalyticsFileSink::AnalyticsFileSink(std::filesystem::path file) : file_(std::move(file)) {}

AnalyticsFileSink::~AnalyticsFileSink() {
  WriteBuffered();
}

std::string AnalyticsFileSink::Line(const AnalyticsCall& call) {
  // An ordered object keeps keys in the order they are assigned, so the assignments here fix the
  // layout of the line.
  nlohmann::ordered_json arguments = nlohmann::ordered_json::object();
  switch (call.operation) {
    case AnalyticsOperation::GameStarted:
      arguments["level"] = call.level;
      break;
    case AnalyticsOperation::GameFinished:
      arguments["level"] = call.level;
      arguments["levelCompleted"] = call.levelCompleted;
      arguments["score"] = call.score;
      break;
    case AnalyticsOperation::ReportEvent: {
      arguments["eventName"] = call.eventName;
      nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
      // Assignment is by name: a repeated parameter name keeps its first place and takes the last
      // value.
      for (const AnalyticsParameter& p : call.parameters) parameters[p.name] = p.value;
      arguments["parameters"] = std::move(parameters);
      break;
    }
    case AnalyticsOperation::Flush:
      break;
  }
  nlohmann::ordered_json line;
  line["service"] = AnalyticsServiceName(call.service);
  line["operation"] = AnalyticsOperationName(call.operation);
  line["arguments"] = std::move(arguments);
  line["gameTime"] = call.gameTime;
  // Texts that are not UTF-8 are written with replacement characters rather than lost.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void AnalyticsFileSink::Receive(AnalyticsCall call) {
  buffered_ += Line(call);
  buffered_ += '\n';
  // The flush's own line is already in the buffer, so it goes out with the batch it closes.
  if (call.operation == AnalyticsOperation::Flush) WriteBuffered();
}

bool AnalyticsFileSink::WriteBuffered() {
  if (buffered_.empty()) return true;
  std::error_code ec;
  // The error-code overload does not throw on a file system error; if the folder is still missing,
  // the open below fails and is reported there.
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  std::FILE* out = std::fopen(file_.string().c_str(), "ab");
  bool ok = out != nullptr;
  if (ok) ok = std::fwrite(buffered_.data(), 1, buffered_.size(), out) == buffered_.size();
  // Closing pushes out what stdio still holds, so a full disk may show only here.
  if (out && std::fclose(out) != 0) ok = false;
  if (!ok) {
    Log::Error("cannot write analytics to " + file_.string() + ": " + std::strerror(errno) +
               " (kept for the next flush)");
    return false;
  }
  buffered_.clear();
  return true;
}
