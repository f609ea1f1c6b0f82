#pragma once
// What one frame draws of the world, gathered from the scene in one walk: the primitive meshes
// (opaque apart from see-through, the latter far to near), camera-facing quads (world
// sprites and particle bursts), world texts, the scene's lights that reach a drawn primitive, and
// the roots of the UI (nodes on the "UI" layer, drawn by the HUD painter rather than in the
// world).
//
// Only active nodes and enabled components take part; a renderer without a material draws white.
// Pointers into the scene are valid until the scene next changes (the next frame): the list is
// rebuilt every frame and never kept.

#include <string>
#include <vector>

#include "frontend/primitive_mesh_data.h"
#include "frontend/view_projection.h"
#include "platform/core/color.h"
#include "platform/core/quat.h"
#include "platform/core/vec2.h"
#include "platform/core/vec3.h"

class Engine;
class SceneNode;
struct Sprite;

// One primitive to draw: its shape, its node's world pose and lossy scale, the renderer's size and
// colour.
struct MeshInstance {
  PrimitiveMesh mesh = PrimitiveMesh::None;
  Vec3 position;
  Quat rotation;
  Vec3 scale;
  Vec3 size;
  Color color;
};

// A quad facing the camera, `size` in world units (a sprite's is scaled by its image).
struct Billboard {
  Vec3 centre;
  Vec2 size;
  Color color;
  const Sprite* sprite = nullptr;  // nullptr: a plain coloured quad
};

struct WorldText {
  Vec3 position;
  const std::string* text = nullptr;
  Color color;
};

struct PointLight {
  Vec3 position;
  Color color;
  float intensity = 1.0f;
  float range = 10.0f;
};

struct DrawList {
  std::vector<MeshInstance> opaque;
  std::vector<MeshInstance> transparent;  // alpha below 1, far to near
  std::vector<Billboard> billboards;      // far to near
  std::vector<WorldText> texts;
  std::vector<PointLight> lights;
  std::vector<const SceneNode*> uiRoots;  // in hierarchy order
  int meshCount = 0;

  // Empties every list, keeping their storage.
  void Clear();
};

// Gathers what the active nodes of `engine`'s scene draw, seen from `view` (for the order of the
// see-through parts); `gameTime` places the particles of running bursts.
void CollectDrawList(Engine& engine, const CameraView& view, double gameTime, DrawList& out);
