#pragma once
// Game clock, written by the engine's frame and read by scripts.

namespace Time {
// Seconds of game time since the engine started (sum of frame times).
double GameTime();
// Seconds the current frame advanced game time; reads the step length inside a physics step.
float DeltaTime();
// Seconds the current frame advanced game time, everywhere in the frame: inside a physics step
// too, where DeltaTime reads the step length. Inline: running tweens read it at every step.
inline float FrameTime();
// Length of one physics step, default 0.02 s.
float FixedStep();
// Frame rate the game asks the platform for (-1: platform default).
int TargetFrameRate();
void SetTargetFrameRate(int fps);
// Frames run since the engine started.
long FrameCount();

namespace detail {
// Engine-only setters.
void Reset();
void SetGameTime(double t);
void SetDeltaTime(float dt);
void SetFixedStep(float step);
void SetFrameCount(long n);
void SetFrameTime(float dt);
// Storage of FrameTime(); written by SetFrameTime and Reset only.
extern float frameTime;
}  // namespace detail

inline float FrameTime() {
  return detail::frameTime;
}
}  // namespace Time
