#pragma once
// An expedition level as the game scene holds it, written as JSON text into a folder of its own
// (scene, source templates, icons and the store file) and loaded into a game world: the
// managers, the HUD with the joystick, the level-complete panel and the Next button (both
// hidden), the character with its controller, movement, life and bag, an empty home node, and
// the inactive levels node with the level manager, the terrains, the bridges and the enemies
// (plain nodes).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/flow/level_manager.h"
#include "tests/game/support/game_world.h"
#include "tests/support/temp_dir.h"

// The seed the level's first frame draws from (Level::Arrive seeds it).
inline constexpr std::uint64_t kLevelSeed = 2024;

// One terrain variant: how many spawn points each set holds, and whether it has the set.
struct TerrainLayout {
  int points1 = 6;
  int points2 = 6;
  bool set1 = true;  // the child "SpawnPoints1"
  bool set2 = true;  // the child "SpawnPoints2"
};

struct LevelLayout {
  int pairs = 4;  // nbRessourcesToSpawn
  // Children of `terrains`: "Prairie" (0) and "Snow" (1).
  std::vector<TerrainLayout> terrains = {{}, {}};
  // Bridges "BridgeL<i>" / "BridgeR<i>", each with its label "TextL<i>" / "TextR<i>" (reading
  // "?") and its icon "IconL<i>" / "IconR<i>"; every icon is in iconRessourcesNeeded.
  int bridgesLeft = 1;
  int bridgesRight = 1;
  // Length of the text arrays: the bridges' labels first, then spare labels "SpareL<i>" /
  // "SpareR<i>" on the HUD (reading "?") for the texts beyond the bridges.
  int textsLeft = 1;
  int textsRight = 1;
  // Plain children of `ennemis`.
  int enemies = 3;
  // Fields of the character's PlayerController beyond `animator` (JSON members).
  std::string controllerFields = R"("playerMovement": "player")";
};

// Where spawn point `i` of set `set` (1 or 2) of terrain `terrain` (0 or 1) stands: the first set
// at negative z, the second at positive z, the snow terrain's further out than the prairie's.
Vec3 SpawnPoint(int terrain, int set, int i);

// The requirement a bridge holds before the level manager sets it.
inline constexpr int kSceneRequirement = 5;

// The level's folder: assets/ (templates Prefabs/Sources/Pile and Prefabs/Sources/Stone, icons
// Sprites/<type>) and the store file beside them. Removed when the last user lets go of it, so
// that a second run can open the store of a first.
class LevelFiles {
 public:
  LevelFiles();
  LevelFiles(const LevelFiles&) = delete;
  LevelFiles& operator=(const LevelFiles&) = delete;

  std::filesystem::path Assets() const { return dir_.Path() / "assets"; }
  std::filesystem::path Store() const { return dir_.Path() / "settings.db"; }
  void Write(const std::string& relative, const std::string& text) const;

 private:
  ScopedTempDir dir_{"bricklands-level-"};
};

class Level {
 public:
  explicit Level(const LevelLayout& layout = {},
                 std::shared_ptr<const LevelFiles> files = std::make_shared<LevelFiles>());

  // Loads the scene and runs its first frame (the character's scripts start).
  void Load();
  // What the teleport's arrival does: writes the level's resource and level type into the
  // manager, hides home, shows levels and (when `reportStart`) reports the level start; then
  // one frame, with the generator seeded with kLevelSeed: the manager's first frame.
  void Arrive(RessourceType type, LevelType levelType, bool reportStart = true);

  // The manager (found by name: before the arrival its Instance is not registered).
  LevelManager& Manager();
  // The sources scattered so far (scene roots named "Pile" or "Stone"), in the order made.
  std::vector<SceneNode*> Sources();
  SceneNode& Node(const std::string& name);
  bool Shown(const std::string& name) { return Node(name).ActiveInHierarchy(); }
  std::string Text(const std::string& name);
  Bridge& BridgeNamed(const std::string& name);
  // The asset path of the sprite of the image on the node `name`.
  std::string Icon(const std::string& name);
  // The character's node.
  SceneNode& Player() { return Node("Player"); }
  // Holds the joystick at `stick` (both axes -1..1).
  void Push(Vec2 stick);

  std::shared_ptr<const LevelFiles> files;
  GameWorld world;
};
