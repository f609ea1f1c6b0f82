/*
 * Maps shape names to mesh values and makes a renderer's own material on demand, after which
 * DrawnMaterial stops following sharedMaterial.
 */
#include "platform/ui/mesh_renderer.h"

const EnumNames& EnumNamesOf(PrimitiveMesh*) {
  // The numbers follow the enumerator order of PrimitiveMesh, from None at 0 to Plane at 5.
  static const EnumNames names{
      {{"none", 0}, {"box", 1}, {"sphere", 2}, {"capsule", 3}, {"cylinder", 4}, {"plane", 5}}};
  return names;
}

RenderMaterial& MeshRenderer::Material() {
  if (!own_)
    own_ = sharedMaterial ? std::make_shared<RenderMaterial>(*sharedMaterial.Get())
                          : std::make_shared<RenderMaterial>(ShaderRef::Find("Standard"));
  return *own_;
}

const RenderMaterial* MeshRenderer::DrawnMaterial() const {
  return own_ ? own_.get() : sharedMaterial.Get();
}
