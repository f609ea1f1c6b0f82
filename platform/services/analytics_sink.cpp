/*
 * Gives the typed analytics calls one common path: each public method fills an AnalyticsCall with
 * its service, operation and arguments, Send stamps the game time, and the concrete sink gets it
 * through the virtual Receive. Finding and installing a sink both go through the engine's module
 * lookup under the type AnalyticsSink.
 */
#include "platform/services/analytics_sink.h"

#include "platform/core/time.h"
#include "platform/scene/engine.h"

const char* AnalyticsServiceName(AnalyticsService service) {
  return service == AnalyticsService::Progression ? "progression" : "events";
}

const char* AnalyticsOperationName(AnalyticsOperation operation) {
  switch (operation) {
    case AnalyticsOperation::GameStarted:
      return "gameStarted";
    case AnalyticsOperation::GameFinished:
      return "gameFinished";
    case AnalyticsOperation::ReportEvent:
      return "reportEvent";
    case AnalyticsOperation::Flush:
      return "flush";
  }
  // The switch has no default, so compilers can warn about an enumerator without a case; only a
  // value outside the enumeration gets here.
  return "unknown";
}

// Looked up afresh on each call, so the result follows a change of engine; it is also null when no
// engine is current.
AnalyticsSink* AnalyticsSink::Current() {
  Engine* engine = Engine::Current();
  return engine ? engine->Module<AnalyticsSink>() : nullptr;
}

// Registers under the base type, the same key Current() asks for, so a sink of any derived class
// is found. The engine module takes over ownership.
void AnalyticsSink::Register(Engine& engine, std::unique_ptr<AnalyticsSink> sink) {
  engine.AddModule<AnalyticsSink>(std::move(sink));
}

void AnalyticsSink::GameStarted(std::string level) {
  AnalyticsCall call;
  call.service = AnalyticsService::Progression;
  call.operation = AnalyticsOperation::GameStarted;
  call.level = std::move(level);
  Send(std::move(call));
}

void AnalyticsSink::GameFinished(std::string level, bool levelCompleted, float score) {
  AnalyticsCall call;
  call.service = AnalyticsService::Progression;
  call.operation = AnalyticsOperation::GameFinished;
  call.level = std::move(level);
  call.levelCompleted = levelCompleted;
  call.score = score;
  Send(std::move(call));
}

void AnalyticsSink::ReportEvent(std::string eventName, std::vector<AnalyticsParameter> parameters) {
  AnalyticsCall call;
  call.service = AnalyticsService::Events;
  call.operation = AnalyticsOperation::ReportEvent;
  call.eventName = std::move(eventName);
  call.parameters = std::move(parameters);
  Send(std::move(call));
}

void AnalyticsSink::Flush() {
  AnalyticsCall call;
  call.service = AnalyticsService::Events;
  call.operation = AnalyticsOperation::Flush;
  Send(std::move(call));
}

void AnalyticsSink::Send(AnalyticsCall call) {
  // Stamped before delivery, so a sink that buffers keeps the time of the call, not of the write.
  call.gameTime = Time::GameTime();
  Receive(std::move(call));
}
