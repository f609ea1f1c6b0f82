#pragma once
// The start-up script: keeps its node alive across scene loads and, on its first frame, loads
// the scene at build index 1.

#include "platform/scene/script.h"

class LoadScene : public Script {
 public:
  void OnCreate() override;
  void OnFirstFrame() override;
};
