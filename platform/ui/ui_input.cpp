/*
 * Connects pointer input to buttons through two handlers that share one remembered button. The hit
 * test stores the button under the pointer as it goes down, and the release presses it only if a
 * new search finds the same one.
 */
#include "platform/ui/ui_input.h"

#include <memory>

#include "platform/input/input_module.h"
#include "platform/scene/engine.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_rect.h"

namespace {

// The last button of the subtree (hierarchy order) whose rectangle holds the point, or `found`.
UiButton* LastButtonAt(const SceneNode& node, Vec2 point, Vec2 screen, UiButton* found) {
  // Returning here skips the children too, so a hidden panel hides its whole subtree from presses.
  if (!node.ActiveInHierarchy() || node.MarkedForRemoval()) return found;
  for (UiButton* button : node.GetComponents<UiButton>()) {
    const UiRect* rect = node.GetComponent<UiRect>();
    if (button->Enabled() && rect && ScreenRectOf(*rect, screen).Contains(point)) found = button;
  }
  // Children come after the node's own buttons, and a later match replaces `found`, so a child's
  // button wins over its parent's where they overlap.
  for (const auto& child : node.Children()) found = LastButtonAt(*child, point, screen, found);
  return found;
}

Vec2 ScreenOf(const InputModule& input) {
  return {static_cast<float>(input.ScreenWidth()), static_cast<float>(input.ScreenHeight())};
}

}  // namespace

UiButton* ButtonAt(const Engine& engine, Vec2 screenPoint, Vec2 screenSize) {
  UiButton* found = nullptr;
  for (const auto& root : engine.Roots())
    found = LastButtonAt(*root, screenPoint, screenSize, found);
  return found;
}

// The handlers capture both arguments by reference, so the engine must outlive their use by the
// input module.
void InstallUiInput(Engine& engine, InputModule& input) {
  // The button the current press went down on; both handlers live in the input module.
  auto down = std::make_shared<Ref<UiButton>>();
  input.SetUiHitTest([&engine, &input, down](Vec2 point) {
    UiButton* button = ButtonAt(engine, point, ScreenOf(input));
    *down = button;
    return button != nullptr;
  });
  input.SetUiRelease([&engine, &input, down](Vec2 point) {
    UiButton* pressed = down->Get();
    // Cleared before the press, so one pointer-down can lead to one press at most.
    down->Reset();
    if (pressed && ButtonAt(engine, point, ScreenOf(input)) == pressed) pressed->Press();
  });
}
