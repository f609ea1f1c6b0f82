#pragma once
// How the main camera maps the world onto the window, for the GL pipeline and for everything the
// front end places on the screen (world texts, picks).
//
// The camera looks along its node's +Z with its +X to the screen's right and its +Y to the top,
// so the world's axes are drawn unmirrored; points land on the same pixels as
// Camera::WorldToScreenPoint gives (pixels from the top-left, y downwards). The field of view is
// vertical, clamped as the camera clamps it; clip distances are kept positive and apart.

#include "platform/core/quat.h"
#include "platform/core/vec3.h"

class Camera;

// A 4x4 matrix in column-major order, as GL reads it.
struct Mat4 {
  float m[16] = {};
  // The product this * b.
  Mat4 operator*(const Mat4& b) const;
  // The point p (w = 1) through the matrix, as homogeneous x, y, z and w.
  void Transform(Vec3 p, float out[4]) const;
};

struct CameraView {
  Vec3 position;
  Vec3 right, up, forward;  // the camera's axes in the world
  float nearClip = 0.3f, farClip = 1000.0f;
  int width = 1, height = 1;   // the screen in pixels
  float pixelsPerUnit = 1.0f;  // screen pixels a unit covers one unit ahead of the camera
  Mat4 viewProjection;         // world to clip space
};

// The view of `camera` on a screen of width x height pixels.
CameraView MakeCameraView(const Camera& camera, int width, int height);
// The same from a pose and lens (tests, and cameras met without a component).
CameraView MakeCameraView(Vec3 position, Quat rotation, float fieldOfView, float nearClip,
                          float farClip, int width, int height);

// Screen pixel of a world point through the view's matrix, from the top-left with y downwards,
// and in z its depth along the camera's forward axis (negative behind the camera).
Vec3 ProjectToScreen(const CameraView& view, Vec3 world);
