#pragma once
// Haptic pulses of the game. Every pulse goes through here and honours the global on flag; a
// pulse given while haptics are on is recorded, and the front end drains the record each frame
// to play it as a gamepad rumble. The record keeps the latest kMaxRecorded pulses.

#include <cstddef>
#include <vector>

enum class HapticPulse { Heavy, Medium, Success, Warning, Failure };

class HapticFeedback {
 public:
  static constexpr std::size_t kMaxRecorded = 256;

  static void Heavy() { Pulse(HapticPulse::Heavy); }
  static void Medium() { Pulse(HapticPulse::Medium); }
  static void Success() { Pulse(HapticPulse::Success); }
  static void Warning() { Pulse(HapticPulse::Warning); }
  static void Failure() { Pulse(HapticPulse::Failure); }
  // Records `pulse` when haptics are on; does nothing when they are off.
  static void Pulse(HapticPulse pulse);

  // The global on flag (on at start).
  static void SetHapticsActive(bool active);
  static bool HapticsActive();

  // Pulses recorded and not yet taken, oldest first.
  static const std::vector<HapticPulse>& Recorded();
  // Returns the recorded pulses and empties the record.
  static std::vector<HapticPulse> TakeRecorded();
  // Flag on, record empty: the state of a fresh run.
  static void Reset();
};
