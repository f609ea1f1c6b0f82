#pragma once
// Keeps an enemy's life bar facing the camera: every frame its node's forward axis turns to the
// main camera's position. Without a main camera (headless runs) it stays as it is.

#include "platform/scene/script.h"

class HealthBar : public Script {
 public:
  void OnFrame() override;
};
