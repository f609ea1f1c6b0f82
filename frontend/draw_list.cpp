/*
 * Walks the scene depth first and files what each component draws into the lists of a DrawList.
 * Lights are thinned out only after the walk, since the test needs the complete mesh lists. The
 * transparent meshes and billboards are then sorted by depth along the view direction, while the
 * other lists stay in walk order.
 */
#include "frontend/draw_list.h"

#include <algorithm>
#include <cmath>

#include "frontend/particle_burst.h"
#include "platform/scene/engine.h"
#include "platform/ui/light.h"
#include "platform/ui/mesh_renderer.h"
#include "platform/ui/particle_effect.h"
#include "platform/ui/text_label.h"
#include "platform/ui/world_sprite.h"

namespace {

// Alpha from this value up counts as opaque, so a colour that rounding left just under 1 still
// goes to the opaque list.
constexpr float kOpaqueAlpha = 0.999f;

struct Walk {
  const CameraView& view;
  double gameTime;
  int uiLayer;
  DrawList& out;

  void Node(const SceneNode& node, bool parentIsUi) {
    // Testing the node's own flag is enough: the walk stops at an inactive node and so never
    // reaches its descendants.
    if (!node.ActiveSelf()) return;
    // A negative uiLayer matches no node, so everything is then treated as part of the world.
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
      // A mesh without a drawable primitive is left out of both the lists and meshCount.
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
      // Particles join the sprites in one list, so that the later sort orders the two kinds
      // against each other.
      if (fx->IsPlaying()) AddParticleBurst(*fx, node.Position(), gameTime, out.billboards);
    } else if (const auto* t = dynamic_cast<const TextLabel*>(&c)) {
      out.texts.push_back({node.Position(), &t->text, t->color});
    } else if (const auto* l = dynamic_cast<const Light*>(&c)) {
      out.lights.push_back({node.Position(), l->color, l->intensity, l->range});
    }
  }
};

// Signed distance along the view direction, not the straight-line distance; points behind the
// camera come out negative. From the origin looking along +z, the point (3, 0, 4) has depth 4, not
// 5.
float Depth(const CameraView& view, Vec3 p) {
  return Vec3::Dot(p - view.position, view.forward);
}

// Whether the light's range reaches the primitive's box (its scaled size, turned with its node),
// which holds every shape drawn for it.
bool Reaches(const PointLight& light, const MeshInstance& m) {
  // Brings the light into the box's own unrotated frame, where each axis can be tested separately.
  const Vec3 local = m.rotation.Inverse() * (light.position - m.position);
  const Vec3 half = Vec3::Scale(m.size, m.scale) * 0.5f;
  // Distance beyond the box's face on one axis, or 0 within it: v = 2 with h = 0.5 gives 1.5. The
  // absolute value of h keeps mirrored, negative scales working.
  const auto outside = [](float v, float h) { return std::max(std::fabs(v) - std::fabs(h), 0.0f); };
  const Vec3 gap{outside(local.x, half.x), outside(local.y, half.y), outside(local.z, half.z)};
  // Compares squares to avoid a root. A gap of (3, 4, 0) gives 25, so a range of 5 just fails to
  // reach and 5.1 does reach.
  return gap.SqrLength() < light.range * light.range;
}

// Leaves out the lights that brighten no pixel: no range, no intensity, or no drawn primitive
// within range. Every light left costs each drawn pixel its share of the shading, wherever it is.
void DropUnseenLights(DrawList& out) {
  const auto reachesAny = [&](const PointLight& l) {
    if (l.range <= 0.0f || l.intensity <= 0.0f) return false;
    const auto lit = [&](const MeshInstance& m) { return Reaches(l, m); };
    return std::any_of(out.opaque.begin(), out.opaque.end(), lit) ||
           std::any_of(out.transparent.begin(), out.transparent.end(), lit);
  };
  out.lights.erase(std::remove_if(out.lights.begin(), out.lights.end(),
                                  [&](const PointLight& l) { return !reachesAny(l); }),
                   out.lights.end());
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
  // The caller's list is reused, so the previous contents must go before the walk appends to it.
  out.Clear();
  Walk walk{view, gameTime, engine.LayerNames().NameToLayer("UI"), out};
  for (const auto& root : engine.Roots()) walk.Node(*root, false);
  DropUnseenLights(out);
  auto farFirst = [&](Vec3 a, Vec3 b) { return Depth(view, a) > Depth(view, b); };
  // A stable sort keeps walk order among equal depths, so overlapping parts at the same depth do
  // not swap places from frame to frame.
  std::stable_sort(out.transparent.begin(), out.transparent.end(),
                   [&](const MeshInstance& a, const MeshInstance& b) {
                     return farFirst(a.position, b.position);
                   });
  std::stable_sort(
      out.billboards.begin(), out.billboards.end(),
      [&](const Billboard& a, const Billboard& b) { return farFirst(a.centre, b.centre); });
}
