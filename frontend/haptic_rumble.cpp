/*
 * Maps each haptic pulse to motor strengths and a length, picks the one that dominates the frame
 * and sends it to the gamepad.
 */
#include "frontend/haptic_rumble.h"

#include <SDL.h>

#include <algorithm>

Rumble RumbleOf(HapticPulse pulse) {
  switch (pulse) {
    case HapticPulse::Heavy:
      return {1.0f, 0.6f, 90};
    case HapticPulse::Medium:
      return {0.55f, 0.35f, 45};
    case HapticPulse::Success:
      return {0.2f, 0.5f, 120};
    case HapticPulse::Warning:
      return {0.6f, 0.6f, 160};
    case HapticPulse::Failure:
      return {1.0f, 1.0f, 260};
  }
  return {};
}

std::optional<Rumble> FrameRumble(const std::vector<HapticPulse>& pulses) {
  std::optional<Rumble> best;
  for (HapticPulse p : pulses) {
    const Rumble r = RumbleOf(p);
    auto strength = [](const Rumble& x) { return std::max(x.low, x.high); };
    // Medium (0.55, 45 ms) beats Success (0.5, 120 ms) because strength counts first; Failure
    // beats Heavy, both at 1.0, by 260 ms to 90.
    if (!best || strength(r) > strength(*best) ||
        (strength(r) == strength(*best) && r.milliseconds > best->milliseconds))
      best = r;
  }
  return best;
}

std::optional<Rumble> PlayHaptics(_SDL_GameController* gamepad) {
  // Taken before the gamepad check, so pulses recorded without a pad don't pile up and play when
  // one is connected.
  const std::vector<HapticPulse> pulses = HapticFeedback::TakeRecorded();
  if (!gamepad) return std::nullopt;
  const std::optional<Rumble> r = FrameRumble(pulses);
  if (!r) return std::nullopt;
  auto motor = [](float v) { return static_cast<Uint16>(std::clamp(v, 0.0f, 1.0f) * 65535.0f); };
  SDL_GameControllerRumble(gamepad, motor(r->low), motor(r->high), r->milliseconds);
  return r;
}
