#pragma once
// The debug overlay (F1): the frame's cost split into simulation and drawing with its draw calls,
// the scene's node counts and running tweens, a tree of the scene and an inspector of the
// selected node whose fields edit live. A node is selected in the tree, or by a click in the
// world (the front end picks along the camera's ray). Drawn with Dear ImGui, between NewFrame and
// Render.

#include <vector>

#include "frontend/frame_stats.h"
#include "platform/core/object.h"
#include "platform/ui/ui_layout.h"

class Engine;
class SceneNode;

// How many nodes the scene holds, and how many of them are active in the hierarchy.
struct NodeCounts {
  int total = 0;
  int active = 0;
};
NodeCounts CountNodes(const Engine& engine);

class DebugOverlay {
 public:
  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  void Toggle() { visible_ = !visible_; }

  // The selected node (nullptr when none, or once it is gone).
  SceneNode* Selected() const { return selected_.Get(); }
  void Select(SceneNode* node);

  // Draws the overlay's windows when visible.
  void Draw(Engine& engine, const FrameStats& last, const FrameStatsHistory& history);
  // Whether a screen point lies on one of the windows drawn last.
  bool Contains(Vec2 point) const;

 private:
  void Tree(SceneNode& node);
  void Remember();

  bool visible_ = false;
  Ref<SceneNode> selected_;
  bool revealSelected_ = false;  // open the tree down to the selection once
  std::vector<ScreenRect> windows_;
};
