/*
 * Times a level and reports its start and finish under the stored level counter. AnalyseStart
 * zeroes the clock, OnFrame adds frame times to it, and AnalyseEnd stops it and sends the total
 * with the finish event. Without a store nothing is reported, though the clock still starts and
 * stops.
 */
#include "game/flow/quento_analytics.h"

#include <cmath>
#include <string>

#include "game/flow/progress_keys.h"
#include "game/flow/progress_store.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/services/analytics_sink.h"

namespace {

AnalyticsSink* Sink() {
  AnalyticsSink* sink = AnalyticsSink::Current();
  if (!sink) Log::Error("no analytics sink: the level report is not sent");
  return sink;
}

// Whole seconds of play, truncated towards zero (12.9 s gives "12").
std::string WholeSeconds(float seconds) {
  // Written as a negated test so that NaN, which fails every comparison, also gives "0".
  if (!(seconds > 0.0f)) return "0";
  // Caps the value before the cast, which is undefined for a float outside the range of long; long
  // may have only 32 bits.
  if (seconds >= 2147483647.0f) return "2147483647";
  return std::to_string(static_cast<long>(std::trunc(seconds)));
}

}  // namespace

void QuentoAnalytics::OnFrame() {
  if (countTime) timeSpend += Time::DeltaTime();
}

void QuentoAnalytics::AnalyseStart() {
  timeSpend = 0.0f;
  countTime = true;
  SettingsStore* store = ProgressStore("the level counter");
  if (!store) return;
  level = store->Get(ProgressKeys::kLevelDisplay, 0);
  // Get returns 0 both for an absent key and for a stored 0, so HasKey decides: only an absent
  // counter starts at 1.
  if (!store->HasKey(ProgressKeys::kLevelDisplay)) {
    level = 1;
    store->Set(ProgressKeys::kLevelDisplay, 1);
  }
  if (AnalyticsSink* sink = Sink()) {
    sink->GameStarted(std::to_string(level));
    sink->ReportEvent("level_start", {{"level", std::to_string(level)}});
    sink->Flush();
  }
  Log::Info("Start! Level : " + std::to_string(store->Get(ProgressKeys::kLevelDisplay, 0)));
}

void QuentoAnalytics::AnalyseEnd(bool win) {
  countTime = false;
  SettingsStore* store = ProgressStore("the level counter");
  if (!store) return;
  // Unlike the start, this leaves an absent counter absent and reports level 0.
  level = store->Get(ProgressKeys::kLevelDisplay, 0);
  Log::Info((win ? "Win! Level : " : "Fail! Level : ") +
            std::to_string(store->Get(ProgressKeys::kLevelDisplay, 0)));
  AnalyticsSink* sink = Sink();
  if (!sink) return;
  sink->GameFinished(std::to_string(level), win, static_cast<float>(level));
  sink->ReportEvent("level_finish", {{"level", std::to_string(level)},
                                     {"result", win ? "win" : "lose"},
                                     {"time", WholeSeconds(timeSpend)},
                                     {"progress", win ? "100%" : "0%"}});
}

void QuentoAnalytics::DescribeFields(FieldTableBuilder<QuentoAnalytics>& b) {
  b.Field("timeSpend", &QuentoAnalytics::timeSpend, kNotSerialised)
      .Field("countTime", &QuentoAnalytics::countTime, kNotSerialised)
      .Field("level", &QuentoAnalytics::level, kNotSerialised);
}
