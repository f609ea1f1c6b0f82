#pragma once
// Holds the scene's main camera as captured when the manager is created.

#include "library/mono_singleton.h"
#include "platform/ui/camera.h"

class CameraManager : public MonoSingleton<CameraManager> {
 public:
  static constexpr int kExecutionOrder = -40;

  Camera* MainCamera() const { return mainCamera_.Get(); }
  void SetMainCamera(Camera* camera) { mainCamera_ = camera; }

  void Init() override;

 private:
  Ref<Camera> mainCamera_;
};
