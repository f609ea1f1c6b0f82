#pragma once
// The engine's log: info, warning and error. The runner prints it; tests capture it.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string message;
};

namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

// Where messages go when no capture is active; the default prints to standard error.
using Sink = std::function<void(const LogEntry&)>;
void SetSink(Sink sink);
// Text of a level as printed: "info", "warning", "error".
const char* LevelName(LogLevel level);
}  // namespace Log

// Installs `sink` while it lives and puts back the sink it replaced when it ends, so that a sink
// that refers to a caller's locals never outlives them.
class ScopedLogSink {
 public:
  explicit ScopedLogSink(Log::Sink sink);
  ~ScopedLogSink();
  ScopedLogSink(const ScopedLogSink&) = delete;
  ScopedLogSink& operator=(const ScopedLogSink&) = delete;

 private:
  Log::Sink previous_;
};

// Collects every message written while it lives (nested captures each see all messages);
// messages are still forwarded to the sink when `echo` is true.
class LogCapture {
 public:
  explicit LogCapture(bool echo = false);
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<LogEntry>& Entries() const { return entries_; }
  // Number of entries of `level` whose text equals `message`.
  int Count(LogLevel level, std::string_view message) const;
  // Number of entries of `level` whose text contains `fragment`.
  int CountContaining(LogLevel level, std::string_view fragment) const;
  int CountLevel(LogLevel level) const;
  void Clear() { entries_.clear(); }

 private:
  friend void Log::Write(LogLevel, std::string_view);
  std::vector<LogEntry> entries_;
  bool echo_;
};
