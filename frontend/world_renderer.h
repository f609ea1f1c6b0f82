#pragma once
// Draws a frame's DrawList with OpenGL 3.3: the primitives placed in the world on the CPU and
// drawn in batches (opaque closed shapes, opaque planes, then the see-through ones far to near,
// closed shapes and planes apart), round shapes with fewer triangles the smaller they are on the
// screen, lit by a fixed sun, a sky ambient and up to kMaxPointLights of the scene's lights; then
// the camera-facing quads, one instanced draw per run of quads that share an image. Needs a
// current GL context for its whole life.

#include <memory>
#include <string>

#include "frontend/draw_list.h"
#include "frontend/view_projection.h"

class TextureCache;

class WorldRenderer {
 public:
  static constexpr int kMaxPointLights = 8;
  // The colour of the sky behind everything (sRGB 0..1).
  static constexpr Color kSky{0.62f, 0.78f, 0.92f, 1.0f};

  WorldRenderer();
  ~WorldRenderer();
  WorldRenderer(const WorldRenderer&) = delete;
  WorldRenderer& operator=(const WorldRenderer&) = delete;

  // Builds the meshes and shaders; false with the GL's error.
  bool Init(std::string& error);
  // Clears the screen to the sky and draws `list` seen from `view` (nullptr: no camera, only the
  // sky). Returns the number of GL draw calls made.
  int Draw(const DrawList& list, const CameraView* view, TextureCache& textures);

 private:
  struct State;
  std::unique_ptr<State> s_;
};
