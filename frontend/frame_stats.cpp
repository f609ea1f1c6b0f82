/*
 * Keeps the latest frames in a ring buffer and averages them.
 */
#include "frontend/frame_stats.h"

void FrameStatsHistory::Add(const FrameStats& s) {
  if (capacity_ == 0) return;
  if (frames_.size() < capacity_) {
    frames_.push_back(s);
    return;
  }
  // Once full, next_ marks the oldest frame. With capacity 3, the fourth frame replaces slot 0 and
  // next_ becomes 1.
  frames_[next_] = s;
  next_ = (next_ + 1) % capacity_;
}

FrameStats FrameStatsHistory::Mean() const {
  FrameStats m;
  if (frames_.empty()) return m;
  double world = 0, ui = 0, meshes = 0;
  for (const FrameStats& s : frames_) {
    m.simulationSeconds += s.simulationSeconds;
    m.drawSeconds += s.drawSeconds;
    world += s.worldDrawCalls;
    ui += s.uiDrawCalls;
    meshes += s.meshes;
  }
  const double n = static_cast<double>(frames_.size());
  m.simulationSeconds /= n;
  m.drawSeconds /= n;
  // The cast truncates, so adding 0.5 rounds to nearest: 2.6 becomes 3.1, then 3.
  m.worldDrawCalls = static_cast<int>(world / n + 0.5);
  m.uiDrawCalls = static_cast<int>(ui / n + 0.5);
  m.meshes = static_cast<int>(meshes / n + 0.5);
  return m;
}
