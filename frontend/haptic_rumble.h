#pragma once
// Plays the game's haptic pulses (HapticFeedback) as gamepad rumbles. Each frame the front end
// takes the pulses recorded since the last frame; with a gamepad present the strongest of them
// becomes one rumble of matching strength and length (a later rumble replaces a running one, so
// one a frame is all a pad can play), and without one they are dropped.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/services/haptic_feedback.h"

struct _SDL_GameController;

// One rumble: the strengths of the pad's low- and high-frequency motors (0..1) and its length.
struct Rumble {
  float low = 0.0f;
  float high = 0.0f;
  std::uint32_t milliseconds = 0;
};

// The rumble of a pulse: Heavy and Failure strong and long, Medium a short knock, Success a
// light buzz, Warning in between.
Rumble RumbleOf(HapticPulse pulse);
// The rumble for the pulses of one frame: the strongest (by its stronger motor, then its
// length); nullopt when there are none.
std::optional<Rumble> FrameRumble(const std::vector<HapticPulse>& pulses);

// Takes the recorded pulses and plays the frame's rumble on `gamepad` (nullptr: none, the pulses
// are dropped). Returns the rumble played.
std::optional<Rumble> PlayHaptics(_SDL_GameController* gamepad);
