/*
 * Keeps the on flag and the pulse record in one shared state, created on first use. Pulse fills
 * the record and TakeRecorded empties it.
 */
#include "platform/services/haptic_feedback.h"

namespace {
struct State {
  bool active = true;
  std::vector<HapticPulse> recorded;
};
State& Get() {
  static State state;
  return state;
}
}  // namespace

void HapticFeedback::Pulse(HapticPulse pulse) {
  State& s = Get();
  // A pulse given while off is dropped, not postponed; pulses recorded earlier stay.
  if (!s.active) return;
  // Nobody drains the record in a headless run: the oldest pulses make room.
  if (s.recorded.size() >= kMaxRecorded) s.recorded.erase(s.recorded.begin());
  s.recorded.push_back(pulse);
}

void HapticFeedback::SetHapticsActive(bool active) {
  Get().active = active;
}

bool HapticFeedback::HapticsActive() {
  return Get().active;
}

const std::vector<HapticPulse>& HapticFeedback::Recorded() {
  return Get().recorded;
}

std::vector<HapticPulse> HapticFeedback::TakeRecorded() {
  std::vector<HapticPulse> out;
  // Swapping with an empty vector hands over the pulses without copying and empties the record in
  // one step.
  out.swap(Get().recorded);
  return out;
}

void HapticFeedback::Reset() {
  Get().active = true;
  Get().recorded.clear();
}
