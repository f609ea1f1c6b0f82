/*
 * Finds a UI node's rectangle by recursing up to the topmost UI ancestor, then offsetting centres
 * on the way back down. Nothing is cached, so each call follows the current tree.
 */
#include "frontend/ui_layout.h"

#include <algorithm>

#include "platform/scene/engine.h"
#include "platform/ui/ui_rect.h"

namespace {

bool OnUiLayer(const SceneNode& node) {
  return node.Layer() == node.GetEngine().LayerNames().NameToLayer("UI");
}

// On 1920x1200 the scale is 1.5, so the canvas is 1920x1080 with its top at 60.
ScreenRect Canvas(Vec2 screen) {
  const Vec2 size = kCanvasReference * CanvasScale(screen);
  return {(screen - size) * 0.5f, size};
}

}  // namespace

float CanvasScale(Vec2 screen) {
  return std::max(std::min(screen.x / kCanvasReference.x, screen.y / kCanvasReference.y), 0.0f);
}

ScreenRect UiScreenRect(const SceneNode& node, Vec2 screen) {
  const SceneNode* parent = node.Parent();
  const ScreenRect outer =
      parent && OnUiLayer(*parent) ? UiScreenRect(*parent, screen) : Canvas(screen);
  const UiRect* rect = node.GetComponent<UiRect>();
  const Vec3 local = node.LocalPosition();
  const Vec2 offset = rect ? rect->anchoredPosition : Vec2{local.x, local.y};
  const float scale = CanvasScale(screen);
  const Vec2 size = kDefaultSize * scale;
  // Offsets count upwards but screen y runs downwards, hence the minus.
  const Vec2 centre = outer.Centre() + Vec2{offset.x, -offset.y} * scale;
  return {centre - size * 0.5f, size};
}
