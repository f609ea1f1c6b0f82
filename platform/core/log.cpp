/*
 * Hands each message to the live captures and, when none is live or one of them echoes, to the one
 * current sink. Captures add their own address to a shared list when built and take it out when
 * destroyed, and Write walks that list. The sink is a single replaceable function, which a scoped
 * guard can swap and later put back.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// Built at first use, so a capture or log call in another file's static initialiser finds the list
// ready.
std::vector<LogCapture*>& Captures() {
  static std::vector<LogCapture*> captures;
  return captures;
}

Log::Sink& CurrentSink() {
  static Log::Sink sink = [](const LogEntry& e) {
    std::fprintf(stderr, "[%s] %s\n", Log::LevelName(e.level), e.message.c_str());
  };
  return sink;
}

}  // namespace

namespace Log {

void Info(std::string_view m) {
  Write(LogLevel::Info, m);
}
void Warning(std::string_view m) {
  Write(LogLevel::Warning, m);
}
void Error(std::string_view m) {
  Write(LogLevel::Error, m);
}

void Write(LogLevel level, std::string_view message) {
  LogEntry entry{level, std::string(message)};
  // Captures silence the sink unless one of them echoes; with two captures and one echoing, the
  // message is still printed once.
  bool echo = Captures().empty();
  for (LogCapture* c : Captures()) {
    c->entries_.push_back(entry);
    echo = echo || c->echo_;
  }
  // An empty sink is skipped, since calling an empty std::function throws.
  if (echo && CurrentSink()) CurrentSink()(entry);
}

void SetSink(Sink sink) {
  CurrentSink() = std::move(sink);
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

}  // namespace Log

// Nested guards must end in reverse order of creation, or an older sink is put back over a newer
// one.
ScopedLogSink::ScopedLogSink(Log::Sink sink)
    : previous_(std::exchange(CurrentSink(), std::move(sink))) {}

ScopedLogSink::~ScopedLogSink() {
  CurrentSink() = std::move(previous_);
}

LogCapture::LogCapture(bool echo) : echo_(echo) {
  Captures().push_back(this);
}

LogCapture::~LogCapture() {
  auto& c = Captures();
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

int LogCapture::Count(LogLevel level, std::string_view message) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.level == level && e.message == message;
  }));
}

int LogCapture::CountContaining(LogLevel level, std::string_view fragment) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& e) {
    return e.level == level && e.message.find(fragment) != std::string::npos;
  }));
}

int LogCapture::CountLevel(LogLevel level) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                        [&](const LogEntry& e) { return e.level == level; }));
}
