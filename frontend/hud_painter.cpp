/*
 * Draws world texts, the HUD tree and the joystick into one ImGui draw list. Positions and sizes
 * come in as drawable pixels and are divided by pixelsPerPoint just before drawing, through Point
 * or by hand for text sizes and radii. Hud walks each root depth first with UiNode, so the order
 * of the calls is the order of the layers.
 */
#include "frontend/hud_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cstdint>

#include "frontend/hud_layout.h"
#include "frontend/texture_cache.h"
#include "platform/scene/scene_node.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"

namespace {

// Channels are clamped, then rounded to the nearest byte by the added half: 0.5 becomes 128.
ImU32 ToImColor(Color c) {
  auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

}  // namespace

Vec2 JoystickKnob(Vec2 centre, Vec2 drag, float radius) {
  const float length = drag.Length();
  // A drag of (30, 40) with radius 25 is 50 long and is halved to (15, 20); from centre (100, 100)
  // the knob sits at (115, 80), as screen y points down.
  if (length > radius && length > 0.0f) drag = drag * (radius / length);
  return {centre.x + drag.x, centre.y - drag.y};
}

ImVec2 HudPainter::Point(Vec2 pixels) const {
  return {pixels.x / pixelsPerPoint.x, pixels.y / pixelsPerPoint.y};
}

void HudPainter::Text(const std::string& text, Vec2 centre, Color color, float size) const {
  if (text.empty()) return;
  ImFont* f = font ? font : ImGui::GetFont();
  size /= pixelsPerPoint.y;
  // The huge width limit keeps the text from wrapping, so the extent is that of the unbroken text
  // and half of it centres the text.
  const ImVec2 extent = f->CalcTextSizeA(size, 1e9f, 0.0f, text.c_str());
  const ImVec2 c = Point(centre);
  const ImVec2 at{c.x - extent.x * 0.5f, c.y - extent.y * 0.5f};
  // A dark edge keeps light texts readable over light ground.
  const Color shadow{0.0f, 0.0f, 0.0f, 0.6f * color.a};
  drawList->AddText(f, size, {at.x + 1.5f, at.y + 1.5f}, ToImColor(shadow), text.c_str());
  drawList->AddText(f, size, at, ToImColor(color), text.c_str());
}

void HudPainter::WorldTexts(const std::vector<WorldText>& texts, const CameraView& view) const {
  for (const WorldText& t : texts) {
    const Vec3 p = ProjectToScreen(view, t.position);
    // Points nearer than the near plane, including those behind the camera, have no usable screen
    // position.
    if (p.z < view.nearClip) continue;
    Text(*t.text, {p.x, p.y}, t.color, kTextSize);
  }
}

void HudPainter::Hud(const std::vector<const SceneNode*>& roots) const {
  for (const SceneNode* root : roots) UiNode(*root);
}

void HudPainter::UiNode(const SceneNode& node) const {
  // Returning here hides the whole subtree, whereas a disabled component below hides only itself
  // and the children are still drawn.
  if (!node.ActiveSelf()) return;
  const ScreenRect rect = HudRectOf(node, screen);
  for (const auto& c : node.Components()) {
    if (c->MarkedForRemoval() || !c->Enabled()) continue;
    if (const auto* image = dynamic_cast<const UiImage*>(c.get())) {
      const float fill = image->FillAmount();
      if (fill <= 0.0f) continue;
      // The texture's right edge is cut by the same share as the rectangle, so the picture is
      // cropped, not squeezed: a fill of 0.25 on a 200 pixel wide image draws its left 50 pixels
      // with the left quarter of the texture.
      const Vec2 max{rect.min.x + rect.Size().x * fill, rect.max.y};
      const unsigned texture = textures ? textures->Of(image->sprite.Get()).id : 0;
      if (texture)
        drawList->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(texture)),
                           Point(rect.min), Point(max), {0, 0}, {fill, 1}, ToImColor(image->color));
      else
        drawList->AddRectFilled(Point(rect.min), Point(max), ToImColor(image->color));
    } else if (const auto* label = dynamic_cast<const TextLabel*>(c.get())) {
      Text(label->text, rect.Center(), label->color, kTextSize);
    }
  }
  // Children come after the node's own components and so cover them; later siblings cover earlier
  // ones.
  for (const auto& child : node.Children()) UiNode(*child);
}

void HudPainter::Joystick(Vec2 centre, Vec2 knob, float radius) const {
  radius /= pixelsPerPoint.x;
  // The ring is 6% of the radius thick but at least 2 units, so a small joystick keeps a visible
  // edge.
  const float ring = std::max(2.0f, radius * 0.06f);
  drawList->AddCircleFilled(Point(centre), radius, IM_COL32(255, 255, 255, 40), 48);
  drawList->AddCircle(Point(centre), radius, IM_COL32(255, 255, 255, 170), 48, ring);
  drawList->AddCircleFilled(Point(knob), radius * 0.42f, IM_COL32(255, 255, 255, 200), 32);
}
