#include "platform/ui/mesh_renderer.h"

RenderMaterial& MeshRenderer::Material() {
  if (!own_)
    own_ = sharedMaterial ? std::make_shared<RenderMaterial>(*sharedMaterial.Get())
                          : std::make_shared<RenderMaterial>(ShaderRef::Find("Standard"));
  return *own_;
}

const RenderMaterial* MeshRenderer::DrawnMaterial() const {
  return own_ ? own_.get() : sharedMaterial.Get();
}
