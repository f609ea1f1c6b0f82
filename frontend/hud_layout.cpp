/*
 * Finds a UI node's screen rectangle, falling back on the nearest ancestor's for a node that has
 * none.
 */
#include "frontend/hud_layout.h"

#include "platform/scene/scene_node.h"
#include "platform/ui/ui_rect.h"

ScreenRect HudRectOf(const SceneNode& node, Vec2 screen) {
  if (const UiRect* rect = node.GetComponent<UiRect>()) return ScreenRectOf(*rect, screen);
  ScreenRect outer{{0.0f, 0.0f}, screen};
  for (const SceneNode* n = node.Parent(); n; n = n->Parent())
    if (const UiRect* rect = n->GetComponent<UiRect>()) {
      outer = ScreenRectOf(*rect, screen);
      break;
    }
  const Vec3 local = node.LocalPosition();
  // Screen y grows downwards: local (10, 20) in a 1280 x 720 screen lands at (650, 340).
  const Vec2 at = outer.Center() + Vec2{local.x, -local.y};
  return {at, at};
}
