#pragma once
// The parameters of a node's animation controller: named bools and triggers ("run", "death",
// "attack"). It moves no node: the front end reads the values and plays the animations, and
// tests read the same record.

#include <map>
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/field_table.h"

class AnimParams : public Component {
 public:
  // One SetTrigger call, in call order.
  struct TriggerHit {
    std::string name;
    double gameTime;
    long frame;
  };

  std::string controller;  // name of the animation set the front end plays

  void SetBool(const std::string& name, bool value);
  // False for a bool never set.
  bool GetBool(const std::string& name) const;
  const std::map<std::string, bool>& Bools() const { return bools_; }
  // Number of SetBool calls for `name`, the same value again included: a test sees which writes
  // a script made.
  int BoolWriteCount(const std::string& name) const;

  // Raises a trigger: pending until consumed or reset, and appended to the trigger log.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerPending(const std::string& name) const;
  // True once for each pending trigger: the front end calls it when it plays the animation.
  bool ConsumeTrigger(const std::string& name);
  // Every SetTrigger since the component was created (or the log was cleared).
  const std::vector<TriggerHit>& TriggerLog() const { return triggerLog_; }
  // Number of SetTrigger calls for `name` in the log.
  int TriggerCount(const std::string& name) const;
  void ClearTriggerLog() { triggerLog_.clear(); }

  static void DescribeFields(FieldTableBuilder<AnimParams>& b);

 private:
  std::map<std::string, bool> bools_;
  std::map<std::string, int> boolWrites_;
  std::map<std::string, bool> pendingTriggers_;
  std::vector<TriggerHit> triggerLog_;
};
