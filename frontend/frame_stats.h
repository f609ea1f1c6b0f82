#pragma once
// What each frame of the front end cost: wall time in the engine's frame (the simulation) and in
// drawing it (the world, the HUD and the overlay, up to the presented picture), and the draw calls
// made. A history keeps the latest frames for averages.

#include <cstddef>
#include <vector>

struct FrameStats {
  double simulationSeconds = 0.0;
  double drawSeconds = 0.0;
  int worldDrawCalls = 0;  // the world renderer's
  int uiDrawCalls = 0;     // Dear ImGui's (HUD, texts, joystick, overlay)
  int meshes = 0;          // primitives drawn

  int DrawCalls() const { return worldDrawCalls + uiDrawCalls; }
};

class FrameStatsHistory {
 public:
  explicit FrameStatsHistory(std::size_t capacity = 120) : capacity_(capacity) {}

  void Add(const FrameStats& s);
  // The mean of the frames kept (zeros when none).
  FrameStats Mean() const;
  std::size_t Size() const { return frames_.size(); }

 private:
  std::size_t capacity_;
  std::size_t next_ = 0;
  std::vector<FrameStats> frames_;
};
