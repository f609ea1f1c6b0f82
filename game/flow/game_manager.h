#pragma once
// Global game settings: the 60 frames per second target and the gold price.

#include "library/mono_singleton.h"

class GameManager : public MonoSingleton<GameManager> {
 public:
  static constexpr int kExecutionOrder = -50;
  static inline int GOLD_PRICE = 5;

  void Init() override;
};
