#pragma once
// Paints what lies over the world with Dear ImGui's draw lists: the world texts where their nodes
// are, the HUD (each active UI node's image, cut to its fill amount from the left, and text, in
// its screen rectangle from HudRectOf, parents behind children) and the virtual joystick's
// ring and knob. Called between ImGui::NewFrame and ImGui::Render.

#include <vector>

#include "frontend/draw_list.h"
#include "frontend/view_projection.h"
#include "platform/core/vec2.h"

struct ImDrawList;
struct ImFont;
struct ImVec2;
class TextureCache;

struct HudPainter {
  ImDrawList* drawList = nullptr;
  ImFont* font = nullptr;  // nullptr: ImGui's current font
  TextureCache* textures = nullptr;
  Vec2 screen;                      // drawable pixels, as everything below is given
  Vec2 pixelsPerPoint{1.0f, 1.0f};  // drawable pixels per ImGui unit

  // Text height of the HUD and of world texts, in pixels (canvas units are pixels).
  static constexpr float kTextSize = 30.0f;

  // Texts of world nodes, centred on their node's screen point; those behind the camera left out.
  void WorldTexts(const std::vector<WorldText>& texts, const CameraView& view) const;
  // The UI under each root.
  void Hud(const std::vector<const SceneNode*>& roots) const;
  // The joystick: its ring of `radius` pixels around `centre`, its knob at `knob`.
  void Joystick(Vec2 centre, Vec2 knob, float radius) const;

 private:
  void UiNode(const SceneNode& node) const;
  void Text(const std::string& text, Vec2 centre, Color color, float size) const;
  ImVec2 Point(Vec2 pixels) const;
};

// Where the joystick's knob sits for a drag of `drag` pixels (+y up) from `centre`: along the
// drag, at most `radius` away.
Vec2 JoystickKnob(Vec2 centre, Vec2 drag, float radius);
