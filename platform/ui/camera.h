#pragma once
// A camera of the scene. The main camera is the first enabled camera on an active node tagged
// "MainCamera".

#include "platform/scene/script.h"
#include "platform/scene/field_table.h"

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;

  // The scene's main camera, or nullptr.
  static Camera* Main();

  static void DescribeFields(FieldTableBuilder<Camera>& b);
};
