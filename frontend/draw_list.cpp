#include "frontend/draw_list.h"

#include <algorithm>

#include "frontend/particle_burst.h"
#include "platform/scene/engine.h"
#include "platform/ui/light.h"
#include "platform/ui/mesh_renderer.h"
#include "platform/ui/particle_effect.h"
#include "platform/ui/text_label.h"
#include "platform/ui/world_sprite.h"

namespace {

constexpr float kOpaqueAlpha = 0.999f;

struct Walk {
  const CameraView& view;
  double gameTime;
  int uiLayer;
  DrawList& out;

  void Node(const SceneNode& node, bool parentIsUi) {
    if (!node.ActiveSelf()) return;
    const bool isUi = uiLayer >= 0 && node.Layer() == uiLayer;
    if (isUi) {
      // The UI's root nodes; their subtrees belong to the HUD painter.
      if (!parentIsUi) out.uiRoots.push_back(&node);
      return;
    }
    for (const auto& c : node.Components()) Component(node, *c);
    for (const auto& child : node.Children()) Node(*child, false);
  }

  void Component(const SceneNode& node, const ::Component& c) {
    if (c.MarkedForRemoval() || !c.Enabled()) return;
    if (const auto* r = dynamic_cast<const MeshRenderer*>(&c)) {
      if (DrawnPrimitiveIndex(r->mesh) < 0) return;
      const RenderMaterial* material = r->DrawnMaterial();
      const Color color = material ? material->color : Color::White();
      const MeshInstance instance{r->mesh,           node.Position(), node.Rotation(),
                                  node.LossyScale(), r->size,         color};
      (color.a < kOpaqueAlpha ? out.transparent : out.opaque).push_back(instance);
      ++out.meshCount;
    } else if (const auto* s = dynamic_cast<const WorldSprite*>(&c)) {
      const Vec3 scale = node.LossyScale();
      out.billboards.push_back({node.Position(), {scale.x, scale.y}, s->color, s->sprite.Get()});
    } else if (const auto* fx = dynamic_cast<const ParticleEffect*>(&c)) {
      if (fx->IsPlaying()) AddParticleBurst(*fx, node.Position(), gameTime, out.billboards);
    } else if (const auto* t = dynamic_cast<const TextLabel*>(&c)) {
      out.texts.push_back({node.Position(), &t->text, t->color});
    } else if (const auto* l = dynamic_cast<const Light*>(&c)) {
      out.lights.push_back({node.Position(), l->color, l->intensity, l->range});
    }
  }
};

float Depth(const CameraView& view, Vec3 p) {
  return Vec3::Dot(p - view.position, view.forward);
}

}  // namespace

void DrawList::Clear() {
  opaque.clear();
  transparent.clear();
  billboards.clear();
  texts.clear();
  lights.clear();
  uiRoots.clear();
  meshCount = 0;
}

void CollectDrawList(Engine& engine, const CameraView& view, double gameTime, DrawList& out) {
  out.Clear();
  Walk walk{view, gameTime, engine.LayerNames().NameToLayer("UI"), out};
  for (const auto& root : engine.Roots()) walk.Node(*root, false);
  auto farFirst = [&](Vec3 a, Vec3 b) { return Depth(view, a) > Depth(view, b); };
  std::stable_sort(out.transparent.begin(), out.transparent.end(),
                   [&](const MeshInstance& a, const MeshInstance& b) {
                     return farFirst(a.position, b.position);
                   });
  std::stable_sort(
      out.billboards.begin(), out.billboards.end(),
      [&](const Billboard& a, const Billboard& b) { return farFirst(a.centre, b.centre); });
}
