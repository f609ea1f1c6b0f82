/*
 * Builds three ImGui windows in each visible Draw: the frame figures, the scene tree and an
 * inspector. The tree and Select both set the selection, which the inspector reads later in the
 * same Draw. Draw also records window rectangles, and Contains answers from those until the next
 * Draw replaces them.
 */
#include "frontend/debug_overlay.h"

#include <imgui.h>

#include <cstdint>

#include "frontend/field_inspector.h"
#include "platform/scene/engine.h"

namespace {

// Counts the node itself, then its subtree depth first. Inactive nodes still add to the total, and
// so do their children.
void Count(const SceneNode& node, NodeCounts& counts) {
  ++counts.total;
  if (node.ActiveInHierarchy()) ++counts.active;
  for (const auto& child : node.Children()) Count(*child, counts);
}

}  // namespace

NodeCounts CountNodes(const Engine& engine) {
  NodeCounts counts;
  for (const auto& root : engine.Roots()) Count(*root, counts);
  return counts;
}

void DebugOverlay::Select(SceneNode* node) {
  selected_ = node;
  // Arms a single reveal, which Draw clears once the tree has been drawn. Clearing the selection
  // arms nothing.
  revealSelected_ = node != nullptr;
}

bool DebugOverlay::Contains(Vec2 point) const {
  // Hiding the overlay leaves the old rectangles in place until the next Draw, so visibility has
  // to be tested first.
  if (!visible_) return false;
  for (const ScreenRect& r : windows_)
    if (r.Contains(point)) return true;
  return false;
}

void DebugOverlay::Remember() {
  // ImGui reports the position and size of the current window, so this must be called between
  // Begin and End.
  const ImVec2 p = ImGui::GetWindowPos(), s = ImGui::GetWindowSize();
  windows_.push_back({{p.x, p.y}, {p.x + s.x, p.y + s.y}});
}

void DebugOverlay::Tree(SceneNode& node) {
  const auto hidden = static_cast<std::uint32_t>(HideFlags::HideInHierarchy);
  // Returning before the recursion hides the node's whole subtree with it.
  if ((static_cast<std::uint32_t>(node.GetHideFlags()) & hidden) != 0) return;
  SceneNode* selected = selected_.Get();
  ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
  if (node.Children().empty()) flags |= ImGuiTreeNodeFlags_Leaf;
  if (&node == selected) flags |= ImGuiTreeNodeFlags_Selected;
  // Forces open the ancestors of the selection, not the selected row. With A > B > C and C
  // selected, A and B open and C keeps its state.
  if (revealSelected_ && selected && selected != &node && selected->IsChildOf(node))
    ImGui::SetNextItemOpen(true);
  if (!node.ActiveInHierarchy()) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(140, 140, 140, 255));
  const bool open = ImGui::TreeNodeEx(&node, flags, "%s", node.Name().c_str());
  if (!node.ActiveInHierarchy()) ImGui::PopStyleColor();
  // A click that only toggles the arrow does not select.
  if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected_ = &node;
  if (&node == selected && revealSelected_) ImGui::SetScrollHereY();
  if (!open) return;
  for (const auto& child : node.Children()) Tree(*child);
  ImGui::TreePop();
}

void DebugOverlay::Draw(Engine& engine, const FrameStats& last, const FrameStatsHistory& history) {
  windows_.clear();
  if (!visible_) return;
  const FrameStats mean = history.Mean();
  const NodeCounts nodes = CountNodes(engine);

  ImGui::SetNextWindowPos({10, 10}, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize({300, 0}, ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Frame")) {
    ImGui::Text("simulation %6.2f ms (mean %6.2f)", last.simulationSeconds * 1e3,
                mean.simulationSeconds * 1e3);
    ImGui::Text("drawing    %6.2f ms (mean %6.2f)", last.drawSeconds * 1e3, mean.drawSeconds * 1e3);
    ImGui::Text("draw calls %d (world %d, UI %d)", last.DrawCalls(), last.worldDrawCalls,
                last.uiDrawCalls);
    ImGui::Text("primitives %d", last.meshes);
    ImGui::Text("nodes      %d (%d active)", nodes.total, nodes.active);
    ImGui::Text("tweens     %zu running (%zu tasks)", engine.Tasks().SteppedCount(),
                engine.Tasks().Count());
    ImGui::Text("scene      \"%s\"", engine.SceneName().c_str());
    Remember();
  }
  // ImGui needs End after every Begin, even one that returned false.
  ImGui::End();

  ImGui::SetNextWindowPos({10, 190}, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize({300, 420}, ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Scene")) {
    for (const auto& root : engine.Roots()) Tree(*root);
    Remember();
  }
  ImGui::End();
  // Cleared only after the whole walk, because each ancestor and the selected row must still see
  // it set.
  revealSelected_ = false;

  // The 380 wide window plus a margin of 10 gives 390: on a display 1280 wide it spans 890 to
  // 1270.
  ImGui::SetNextWindowPos({ImGui::GetIO().DisplaySize.x - 390, 10}, ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize({380, 600}, ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Inspector")) {
    if (SceneNode* node = selected_.Get())
      InspectNode(*node);
    else
      ImGui::TextDisabled("Click a node in the world or in the scene tree.");
    Remember();
  }
  ImGui::End();
}
