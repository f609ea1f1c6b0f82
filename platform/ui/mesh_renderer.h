#pragma once
// Draws the node's mesh with a material. The material comes shared (an asset several renderers
// use); the first access to Material() gives this renderer its own copy, so that changes made
// through it affect this node only.

#include <memory>

#include "platform/scene/component.h"
#include "platform/scene/field_table.h"
#include "platform/ui/render_material.h"

class MeshRenderer : public Component {
 public:
  MaterialRef sharedMaterial;  // the material asset several renderers may share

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
    b.Field("sharedMaterial", &MeshRenderer::sharedMaterial);
  }

 private:
  std::shared_ptr<RenderMaterial> own_;
};
