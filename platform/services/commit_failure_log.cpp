/*
 * Limits how often a run of failed commits is logged. The first Failed call opens a run and logs
 * at once, later ones are counted and reported at intervals, and Succeeded closes the run and
 * clears the counts.
 */
#include "platform/services/commit_failure_log.h"

#include "platform/core/log.h"

void CommitFailureLog::Failed(const std::string& error, double now) {
  ++total_;
  lastError_ = error;
  if (!failing_) {
    failing_ = true;
    lastLine_ = now;
    unreported_ = 0;
    Log::Error("settings store commit failed, will retry: " + error);
    return;
  }
  // Counted before the interval check, so a line includes its own failure: with failures at 0, 20,
  // 40 and 60 seconds, the one at 60 reports 3 more.
  ++unreported_;
  // A new engine starts its clock again: a clock that went back counts as a minute gone.
  if (now - lastLine_ < kInterval && now >= lastLine_) return;
  Log::Error("settings store commit still failing, " + std::to_string(unreported_) +
             " more failed commits since the last message, will retry: " + error);
  lastLine_ = now;
  unreported_ = 0;
}

void CommitFailureLog::Succeeded() {
  if (!failing_) return;
  Log::Info("settings store commits again after " + std::to_string(total_) + " failed commits");
  failing_ = false;
  total_ = 0;
  unreported_ = 0;
}

void CommitFailureLog::Closing(std::size_t unsaved) const {
  if (unsaved == 0) return;
  Log::Error("settings store closed with " + std::to_string(unsaved) +
             " values it could not store after " + std::to_string(total_) +
             " failed commits: " + lastError_);
}
