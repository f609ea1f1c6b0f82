/*
 * Builds the facing direction as camera position minus node position; the reverse order would turn
 * the bar's back to the camera.
 */
#include "game/combat/health_bar.h"

#include "platform/core/quat.h"
#include "platform/scene/scene_node.h"
#include "platform/ui/camera.h"

void HealthBar::OnFrame() {
  const Camera* camera = Camera::Main();
  if (!camera) return;
  SceneNode& node = Node();
  node.SetRotation(
      Quat::LookRotation(camera->Node().Position() - node.Position(), Vec3::Up(), node.Rotation()));
}
