#pragma once
// What the progress store says about failing commits: the first failure at once, then at
// most one line a minute with the number of failures since the last line, never one a frame.
//
// The minute is counted in game time, the clock the frames advance and tests drive: commits
// happen at the ends of frames, so a paused game neither commits nor repeats itself.

#include <string>

class CommitFailureLog {
 public:
  // Seconds of game time between two lines about the same run of failures.
  static constexpr double kInterval = 60.0;

  // A commit failed with `error` at game time `now`.
  void Failed(const std::string& error, double now);
  // A commit succeeded: ends a run of failures.
  void Succeeded();
  // The store closes with `unsaved` values it could not store.
  void Closing(std::size_t unsaved) const;

  bool Failing() const { return failing_; }

 private:
  bool failing_ = false;
  long total_ = 0;       // failures of the current run
  long unreported_ = 0;  // failures since the last line
  double lastLine_ = 0.0;
  std::string lastError_;
};
