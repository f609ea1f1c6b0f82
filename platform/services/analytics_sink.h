#pragma once
// The seam to the two analytics services. The first service takes game started and game
// finished; the second takes named events with string parameters and a flush that sends what
// it buffered. A sink is an engine module: the game reaches the running engine's sink through
// AnalyticsSink::Current(), and the runner (or a test) installs one with Install().
//
// Every call becomes one AnalyticsCall handed to the concrete sink, so the file sink and the
// recording sink of the tests see exactly the same thing.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/scene/engine_module.h"

class Engine;

// Which of the two services a call goes to.
enum class AnalyticsService { Progression, Events };

enum class AnalyticsOperation { GameStarted, GameFinished, ReportEvent, Flush };

// One named string parameter of an event; events keep their parameters in the order added.
struct AnalyticsParameter {
  std::string name;
  std::string value;
  bool operator==(const AnalyticsParameter&) const = default;
};

// One call to a service with its arguments (the ones its operation does not take stay empty)
// and the game time at which it was made.
struct AnalyticsCall {
  AnalyticsService service = AnalyticsService::Progression;
  AnalyticsOperation operation = AnalyticsOperation::GameStarted;
  std::string level;                           // GameStarted, GameFinished
  bool levelCompleted = false;                 // GameFinished
  float score = 0.0f;                          // GameFinished
  std::string eventName;                       // ReportEvent
  std::vector<AnalyticsParameter> parameters;  // ReportEvent
  double gameTime = 0.0;
};

// Names written for services and operations ("progression", "gameStarted", ...).
const char* AnalyticsServiceName(AnalyticsService service);
const char* AnalyticsOperationName(AnalyticsOperation operation);

class AnalyticsSink : public EngineModule {
 public:
  // The sink of the running engine, or nullptr when none was installed.
  static AnalyticsSink* Current();
  // Adds `sink` to `engine` as its analytics sink and returns it.
  template <class S>
  static S& Install(Engine& engine, std::unique_ptr<S> sink);

  // First service.
  void GameStarted(std::string level);
  void GameFinished(std::string level, bool levelCompleted, float score);
  // Second service.
  void ReportEvent(std::string eventName, std::vector<AnalyticsParameter> parameters);
  void Flush();

 protected:
  // Receives every call, in the order made.
  virtual void Receive(AnalyticsCall call) = 0;

 private:
  void Send(AnalyticsCall call);
  static void Register(Engine& engine, std::unique_ptr<AnalyticsSink> sink);
};

template <class S>
S& AnalyticsSink::Install(Engine& engine, std::unique_ptr<S> sink) {
  S& ref = *sink;
  Register(engine, std::move(sink));
  return ref;
}
