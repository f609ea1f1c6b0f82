#pragma once
// A perspective camera of the scene. The main camera is the first enabled camera on an active
// node tagged "MainCamera".
//
// The camera looks along its node's forward axis (+Z), with its right (+X) to the screen's
// right and its up (+Y) to the screen's top. Screen points are in pixels from the top-left
// corner of the screen: x grows to the right, y grows downwards; (width/2, height/2) is the
// centre of the view. The screen size is the input's (Input::ScreenWidth/Height). Depths are
// distances along the camera's forward axis from the camera's position; the node's scale is
// ignored.

#include "platform/core/ray.h"
#include "platform/core/vec2.h"
#include "platform/core/vec3.h"
#include "platform/scene/field_table.h"
#include "platform/scene/script.h"

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 1000.0f;

  // The scene's main camera, or nullptr.
  static Camera* Main();

  // Field of view, clamped to 0.01..179 degrees on write.
  void SetFieldOfView(float degrees);
  // World position of the camera (its node's).
  Vec3 Position() const;
  // Width over height of the screen.
  float Aspect() const;
  // The world point seen at screen pixel (screen.x, screen.y), `screen.z` units in front of the
  // camera along its forward axis.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // Screen pixel of a world point; z is its depth in front of the camera (negative behind).
  Vec3 WorldToScreenPoint(Vec3 world) const;
  // The ray from the camera's position through a screen pixel, with a unit direction; it serves
  // Physics::Raycast as it is.
  Ray ScreenPointToRay(Vec2 screen) const;

  static void DescribeFields(FieldTableBuilder<Camera>& b);

 private:
  // Direction in camera space through a screen pixel, with z = 1.
  Vec3 ViewDirection(Vec2 screen) const;
};
