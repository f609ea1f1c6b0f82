/*
 * Keeps the game clock in process-wide state that the detail setters write and the getters read.
 * Setters store values as given and derive nothing, so the caller keeps them consistent with each
 * other.
 */
#include "platform/core/time.h"

namespace {
struct Clock {
  double gameTime = 0.0;
  float delta = 0.0f;
  float fixedStep = 0.02f;
  int targetFrameRate = -1;
  long frameCount = 0;
};
Clock& C() {
  static Clock c;
  return c;
}
}  // namespace

namespace Time {
double GameTime() {
  return C().gameTime;
}
float DeltaTime() {
  return C().delta;
}
float FixedStep() {
  return C().fixedStep;
}
int TargetFrameRate() {
  return C().targetFrameRate;
}
void SetTargetFrameRate(int fps) {
  C().targetFrameRate = fps;
}
long FrameCount() {
  return C().frameCount;
}

namespace detail {
// Lives outside Clock so that the header's inline FrameTime can read it; Reset therefore clears it
// separately.
float frameTime = 0.0f;

void Reset() {
  C() = Clock{};
  frameTime = 0.0f;
}
void SetGameTime(double t) {
  C().gameTime = t;
}
void SetDeltaTime(float dt) {
  C().delta = dt;
}
void SetFixedStep(float step) {
  C().fixedStep = step;
}
void SetFrameCount(long n) {
  C().frameCount = n;
}
void SetFrameTime(float dt) {
  frameTime = dt;
}
}  // namespace detail
}  // namespace Time
