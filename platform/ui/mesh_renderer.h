#pragma once
// Draws the node's mesh with a material. The material comes shared (an asset several renderers
// use); the first access to Material() gives this renderer its own copy, so that changes made
// through it affect this node only.
//
// The mesh is a primitive shape centred on the node, `size` giving the extents of its bounding
// box along the node's local axes (before the node's scale):
//   box       a box of size x by y by z;
//   sphere    a sphere (an ellipsoid when the extents differ) of diameter size.x, size.y, size.z;
//   capsule   upright along y, size.y from tip to tip, caps of diameter min(size.x, size.z);
//   cylinder  upright along y, height size.y, diameters size.x and size.z;
//   plane     flat in x and z (size.y unused), facing +y.
// Scene files name the shape: {"class": "MeshRenderer", "fields": {"mesh": "box", "size": [1, 1,
// 1]}}. "none" (the default) draws nothing.

#include <memory>

#include "platform/core/vec3.h"
#include "platform/scene/component.h"
#include "platform/scene/field_table.h"
#include "platform/ui/render_material.h"

enum class PrimitiveMesh { None, Box, Sphere, Capsule, Cylinder, Plane };
const EnumNames& EnumNamesOf(PrimitiveMesh*);

class MeshRenderer : public Component {
 public:
  MaterialRef sharedMaterial;  // the material asset several renderers may share
  PrimitiveMesh mesh = PrimitiveMesh::None;
  Vec3 size = Vec3::One();  // extents of the shape in the node's local units

  // This renderer's own material: a copy of the shared one made on first access (a default
  // material when none is shared). The object stays the same for the renderer's life.
  RenderMaterial& Material();
  // A weak handle to the same own material (made on first access); it expires with the renderer.
  std::weak_ptr<RenderMaterial> MaterialHandle() {
    Material();
    return own_;
  }
  // The material drawn: the own copy once made, else the shared one (nullptr when none).
  const RenderMaterial* DrawnMaterial() const;
  // True once Material() has made this renderer's own copy.
  bool HasOwnMaterial() const { return own_ != nullptr; }

  static void DescribeFields(FieldTableBuilder<MeshRenderer>& b) {
    b.Field("sharedMaterial", &MeshRenderer::sharedMaterial)
        .Field("mesh", &MeshRenderer::mesh)
        .Field("size", &MeshRenderer::size);
  }

 private:
  std::shared_ptr<RenderMaterial> own_;
};
