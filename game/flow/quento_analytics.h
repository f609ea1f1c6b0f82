#pragma once
// Level analytics: keeps the level counter ("levelDisplay"), counts the play time of an
// expedition level and reports level start and finish to the two analytics services.

#include "library/mono_singleton.h"
#include "platform/scene/field_table.h"

class QuentoAnalytics : public MonoSingleton<QuentoAnalytics> {
 public:
  // Adds the frame time to the play time while a level is counted.
  void OnFrame() override;
  // A level starts: counts from 0, creates "levelDisplay" = 1 when absent, reports the start
  // to both services and flushes the second.
  void AnalyseStart();
  // The level ends (won when `win`): stops counting and reports the finish to both services.
  void AnalyseEnd(bool win);

  float TimeSpend() const { return timeSpend; }
  bool CountTime() const { return countTime; }
  int Level() const { return level; }

  static void DescribeFields(FieldTableBuilder<QuentoAnalytics>& b);

 private:
  float timeSpend = 0.0f;
  bool countTime = false;
  int level = 0;
};
