#pragma once
// A bridge of an expedition level as the level scene holds it, loaded from JSON text into a game
// world with the resource manager that holds the bricks' lit looks.

#include <string>

#include "game/construction/bridge.h"
#include "platform/core/color.h"
#include "tests/game/support/game_world.h"

// What the fixture bridge holds. The defaults are the level's bridge: 50 bricks, broken bricks.
struct BridgeLayout {
  int bricks = 50;
  int needed = 40;
  const char* type = "BROKEN_BRICK";
  bool bricksNode = true;    // the child "Bloc of ressources"
  bool blockNode = true;     // the child "Blok"
  bool neededLabel = true;   // `textRessourceNeeded` is set
  bool soldierLabel = true;  // `textSoldierCount` is set
  bool labelInPanel = true;  // the needed label sits in LabelPanel / Row (else right on the bridge)
  bool manager = true;       // the scene holds the resource manager
};

// The bridge's colours: lit broken brick, lit iron ore and the transparent brick.
inline constexpr Color kBrickRed{0.71f, 0.32f, 0.23f, 1.0f};
inline constexpr Color kOreBlue{0.42f, 0.48f, 0.55f, 1.0f};
inline constexpr Color kTransparent{1.0f, 1.0f, 1.0f, 0.25f};

// The JSON object of the bridge node "BridgeL" (id "bridge", at (-3, 0, -6), scale (2, 1, 2)):
// its Bridge script, children "Bloc of ressources" (bricks "Brick<i>", each with a mesh
// renderer), "Blok", LabelPanel / Row / TextNeeded reading the needed count, and SoldierCount.
std::string BridgeNode(const BridgeLayout& layout);

// Loads `nodes` (JSON objects, comma separated) into `world`, with the managers node holding the
// resource manager when `layout.manager`, and gives the looks their materials: the manager's
// four colours (broken-brick red at 0, iron-ore blue at 3, placeholders between) and the
// bridge's transparent brick. Materials are assets named by path and the engine's assets folder
// holds none yet, so they are made here.
void LoadBridgeScene(GameWorld& world, const BridgeLayout& layout, const std::string& nodes);

// The bridge "BridgeL" of the loaded scene as a player sees it.
class BridgeView {
 public:
  explicit BridgeView(GameWorld& world);

  // One letter per brick, in order: L lit in broken-brick red, T transparent, ? anything else.
  std::string Picture() const;
  // The text of the needed-count label.
  std::string Needed() const;
  bool PanelShown() const;
  bool BlockShown() const;
  Vec3 Scale() const;

  Bridge* bridge = nullptr;
};

// A picture of `lit` lit bricks followed by `transparent` transparent ones.
std::string LitThenTransparent(int lit, int transparent);
