/*
 * Keeps the latest value of each bool beside a count of its writes, and pending triggers beside a
 * log of their raises. Consuming or resetting a trigger leaves the log alone, so the history
 * outlasts the pending state.
 */
#include "platform/ui/anim_params.h"

#include "platform/core/time.h"

void AnimParams::SetBool(const std::string& name, bool value) {
  bools_[name] = value;
  ++boolWrites_[name];
}

int AnimParams::BoolWriteCount(const std::string& name) const {
  auto it = boolWrites_.find(name);
  return it != boolWrites_.end() ? it->second : 0;
}

bool AnimParams::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

void AnimParams::SetTrigger(const std::string& name) {
  // Raises do not add up: two before a consume leave one pending trigger, so ConsumeTrigger
  // returns true once while TriggerCount gives 2.
  pendingTriggers_[name] = true;
  triggerLog_.push_back({name, Time::GameTime(), Time::FrameCount()});
}

void AnimParams::ResetTrigger(const std::string& name) {
  pendingTriggers_.erase(name);
}

bool AnimParams::IsTriggerPending(const std::string& name) const {
  return pendingTriggers_.count(name) != 0;
}

bool AnimParams::ConsumeTrigger(const std::string& name) {
  return pendingTriggers_.erase(name) != 0;
}

int AnimParams::TriggerCount(const std::string& name) const {
  int n = 0;
  for (const auto& hit : triggerLog_)
    if (hit.name == name) ++n;
  return n;
}

void AnimParams::DescribeFields(FieldTableBuilder<AnimParams>& b) {
  b.Field("controller", &AnimParams::controller);
}
