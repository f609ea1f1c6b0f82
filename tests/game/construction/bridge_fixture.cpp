/*
 * Turns a BridgeLayout into JSON scene text, loads it and reads the resulting bridge back as short
 * values that tests can compare. BridgeNode only builds text; LoadBridgeScene wraps it in a whole
 * scene, commits it and then sets the materials on the live components. Picture later recognises
 * the bricks by those same colours. A BridgeView looks the bridge up once, when it is made, so it
 * has to be made after the load.
 */
#include "tests/game/construction/bridge_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/resources/ressource_manager.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/mesh_renderer.h"
#include "platform/ui/render_material.h"
#include "platform/ui/text_label.h"

namespace {
MaterialRef Look(const char* path, Color colour) {
  auto material = std::make_shared<RenderMaterial>();
  material->color = colour;
  return MaterialRef(std::move(material), path);
}

// Depth first, `root` included; the first node with the name wins, and null means there is none.
SceneNode* FindUnder(SceneNode& root, const std::string& name) {
  if (root.Name() == name) return &root;
  for (const auto& child : root.Children())
    if (SceneNode* found = FindUnder(*child, name)) return found;
  return nullptr;
}
}  // namespace

std::string BridgeNode(const BridgeLayout& layout) {
  std::string bricks;
  for (int i = 0; i < layout.bricks; ++i)
    bricks += std::string(i ? "," : "") + R"({"name": "Brick)" + std::to_string(i) +
              R"(", "components": [{"class": "MeshRenderer"}]})";
  std::string fields = R"("ressourceNeeded": )" + std::to_string(layout.needed) +
                       R"(, "ressourceTypeNeeded": ")" + layout.type + "\"";
  // Leaving the field out empties only the reference: the label node itself is still written
  // below.
  if (layout.neededLabel) fields += R"(, "textRessourceNeeded": "needed")";
  if (layout.soldierLabel) fields += R"(, "textSoldierCount": "soldiers")";
  const std::string neededLabel =
      R"({"id": "needed", "name": "TextNeeded", "components": [{"class": "TextLabel",
           "fields": {"text": ")" +
      std::to_string(layout.needed) + R"("}}]})";
  // Each optional child ends with its own comma and SoldierCount, always present, closes the list
  // without one, so every combination is valid JSON.
  std::string children;
  if (layout.bricksNode)
    children += R"({"name": "Bloc of ressources", "children": [)" + bricks + "]},";
  if (layout.blockNode) children += R"({"name": "Blok"},)";
  // In the panel form LabelPanel sits two levels above the label, with Row between; otherwise the
  // label's parent is the bridge itself.
  children += layout.labelInPanel
                  ? R"({"name": "LabelPanel", "children": [{"name": "Row", "children": [)" +
                        neededLabel + "]}]},"
                  : neededLabel + ",";
  children += R"({"id": "soldiers", "name": "SoldierCount",
                  "components": [{"class": "TextLabel", "fields": {"text": "?"}}]})";
  return R"({"id": "bridge", "name": "BridgeL", "tag": "Bridge", "position": [-3, 0, -6],
             "scale": [2, 1, 2], "components": [{"class": "Bridge", "fields": {)" +
         fields + R"(}}], "children": [)" + children + "]}";
}

void LoadBridgeScene(GameWorld& world, const BridgeLayout& layout, const std::string& nodes) {
  const std::string managers =
      layout.manager ? R"({"name": "Managers", "components": [{"class": "RessourceManager"}]},)"
                     : "";
  SceneBuilder builder(world.engine());
  std::string error;
  // A failed assertion returns from this function only, so the calling test goes on unless it
  // checks for the failure.
  ASSERT_TRUE(
      ReadSceneText(builder, R"({"nodes": [)" + managers + nodes + "]}", "Bridge.json", error))
      << error;
  builder.Commit();
  if (layout.manager) {
    // Entries 1 and 2 share one white material, which Picture shows as '?' if a brick ever draws
    // it.
    const MaterialRef placeholder = Look("Materials/Placeholder", Color::White());
    RessourceManager::Instance()->ressourcesColor = {Look("Materials/BrokenBrick", kBrickRed),
                                                     placeholder, placeholder,
                                                     Look("Materials/IronOre", kOreBlue)};
  }
  if (SceneNode* node = world.engine().FindNode("BridgeL"))
    node->GetComponent<Bridge>()->matTransparent = Look("Materials/Transparent", kTransparent);
}

BridgeView::BridgeView(GameWorld& world) {
  SceneNode* node = world.engine().FindNode("BridgeL");
  bridge = node ? node->GetComponent<Bridge>() : nullptr;
}

// Compares colours, not material objects. A brick with no material or another colour gives '?', so
// one iron-ore brick of three reads "?TT"; without the bricks node the picture is empty.
std::string BridgeView::Picture() const {
  std::string out;
  const SceneNode* bricks = bridge->Node().FindChild("Bloc of ressources");
  for (std::size_t i = 0; bricks && i < bricks->ChildCount(); ++i) {
    const RenderMaterial* drawn = bricks->Child(i)->GetComponent<MeshRenderer>()->DrawnMaterial();
    out += !drawn                         ? '?'
           : drawn->color == kBrickRed    ? 'L'
           : drawn->color == kTransparent ? 'T'
                                          : '?';
  }
  return out;
}

std::string BridgeView::Needed() const {
  return FindUnder(bridge->Node(), "TextNeeded")->GetComponent<TextLabel>()->text;
}

// Needs a layout with `labelInPanel`, since the node found is used unchecked.
bool BridgeView::PanelShown() const {
  return FindUnder(bridge->Node(), "LabelPanel")->ActiveInHierarchy();
}

bool BridgeView::BlockShown() const {
  return bridge->Node().FindChild("Blok")->ActiveInHierarchy();
}

Vec3 BridgeView::Scale() const {
  return bridge->Node().LocalScale();
}

// Both counts must be zero or more, as a negative one would become a huge size. For example, 3 and
// 2 give "LLLTT".
std::string LitThenTransparent(int lit, int transparent) {
  return std::string(static_cast<std::size_t>(lit), 'L') +
         std::string(static_cast<std::size_t>(transparent), 'T');
}
