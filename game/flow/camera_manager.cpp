/*
 * Init looks the main camera up once; a later camera arrives only through SetMainCamera.
 */
#include "game/flow/camera_manager.h"

void CameraManager::Init() {
  mainCamera_ = Camera::Main();
}
