#include "platform/ui/ui_layout.h"

#include <algorithm>
#include <vector>

#include "platform/input/input_module.h"
#include "platform/scene/scene_node.h"
#include "platform/ui/ui_rect.h"

namespace {

// A rectangle in canvas space (pixels from the screen's bottom-left corner, y upwards) and the
// scale that applies to what is laid out in it.
struct Frame {
  Vec2 min;
  Vec2 max;
  Vec2 scale = {1.0f, 1.0f};
};

Vec2 Times(Vec2 a, Vec2 b) {
  return {a.x * b.x, a.y * b.y};
}

// `rect` laid out in `parent`.
Frame LayOut(const UiRect& rect, const Frame& parent) {
  const SceneNode& node = rect.Node();
  const Vec3 local = node.LocalPosition();
  const Vec3 localScale = node.LocalScale();
  const Vec2 anchorPoint = parent.min + Times(rect.anchor, parent.max - parent.min);
  const Vec2 pivotPoint =
      anchorPoint + Times(parent.scale, rect.anchoredPosition + Vec2(local.x, local.y));
  Frame out;
  out.scale = Times(parent.scale, {localScale.x, localScale.y});
  const Vec2 size = Times(out.scale, rect.size);
  const Vec2 a = pivotPoint - Times(rect.pivot, size);
  const Vec2 b = a + size;
  // A negative scale mirrors the rectangle; its extent stays the same.
  out.min = {std::min(a.x, b.x), std::min(a.y, b.y)};
  out.max = {std::max(a.x, b.x), std::max(a.y, b.y)};
  return out;
}

}  // namespace

ScreenRect ScreenRectOf(const UiRect& rect, Vec2 screenSize) {
  // The chain of rectangles from the outermost down to `rect`.
  std::vector<const UiRect*> chain{&rect};
  for (const SceneNode* n = rect.Node().Parent(); n; n = n->Parent())
    if (const UiRect* r = n->GetComponent<UiRect>()) chain.push_back(r);
  Frame frame{{0.0f, 0.0f}, screenSize, {1.0f, 1.0f}};
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) frame = LayOut(**it, frame);
  // Canvas space has y upwards from the bottom; the screen has it downwards from the top.
  return {{frame.min.x, screenSize.y - frame.max.y}, {frame.max.x, screenSize.y - frame.min.y}};
}

ScreenRect ScreenRectOf(const UiRect& rect) {
  return ScreenRectOf(
      rect, {static_cast<float>(Input::ScreenWidth()), static_cast<float>(Input::ScreenHeight())});
}
