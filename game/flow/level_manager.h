#pragma once
// Runs one expedition level. The teleport writes the level's resource and level type, then
// shows the levels node; the manager's first frame shows the terrain of that type, tells the
// bag its resource, scatters farmable sources at random spawn points of the terrain, gives
// every bridge a random requirement of 40 to 69 units and counts the enemies. Each enemy death
// calls CheckEnnemisLife; the last one wins the level once: the level-complete panel and the
// Next button pop in, the character stops, a success pulse plays, the win is reported and the
// stored level counter goes up by one.

#include <vector>

#include "game/combat/ennemi_kill_counter.h"
#include "game/construction/bridge.h"
#include "game/resources/player_bag.h"
#include "game/resources/ressource_manager.h"
#include "library/mono_singleton.h"
#include "platform/scene/field_table.h"
#include "platform/scene/load_check.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"

class SceneNode;

class LevelManager : public MonoSingleton<LevelManager>, public EnnemiKillCounter {
 public:
  // Which terrain variant to show: the child of `terrains` at this index.
  enum LevelType : int { PRAIRIE = 0, NEIGE = 1 };

  // Written by the teleport before the first frame.
  LevelType levelType = PRAIRIE;
  RessourceType ressourceType = RessourceManager::BROKEN_BRICK;

 private:
  // No behaviour depends on it.
  int level = 0;

 public:
  // Source pairs to scatter: one source in each spawn set per pair.
  int nbRessourcesToSpawn = 0;
  // Parent of the terrain variants, indexed by LevelType. Each variant has the direct children
  // "SpawnPoints1" and "SpawnPoints2", whose children are the spawn points.
  Ref<SceneNode> terrains;
  std::vector<Ref<Bridge>> bridgeLeft;
  std::vector<Ref<Bridge>> bridgeRight;
  Ref<PlayerBag> playerBag;

 private:
  // "SpawnPoints1" and "SpawnPoints2" of the shown terrain, found on the first frame.
  Ref<SceneNode> spawnPoints;
  Ref<SceneNode> spawnPoints2;

 public:
  // Icons beside the bridge requirements; all get the level resource's icon.
  std::vector<Ref<UiImage>> iconRessourcesNeeded;
  // Requirement texts; element i belongs to element i of the bridges of its side.
  std::vector<Ref<TextLabel>> textRessourceLeftBridges;
  std::vector<Ref<TextLabel>> textRessourceRightBridges;
  // No behaviour depends on it.
  Ref<UiImage> currentIconRessourceInUI;
  // Children of `ennemis` at the first frame.
  int nbEnnemis = 0;
  // Enemy deaths counted so far.
  int nbEnnemisKilled = 0;
  // Parent of the level's enemies: one child per enemy.
  Ref<SceneNode> ennemis;
  // Level-complete panel, popped in at victory.
  Ref<SceneNode> lvlCompUI;
  // The Next button, popped in at victory or at the character's death.
  Ref<SceneNode> btnNext;

 private:
  // Indices of the children of each spawn set already used.
  std::vector<int> spawnGenerated1;
  std::vector<int> spawnGenerated2;
  // Victory has been declared.
  bool isEnd = false;

 public:
  // Bag type, terrain, spawn sets, sources, bridges, then the enemy count, in this order.
  void OnFirstFrame() override;

  // Shows the terrain of `levelType`; one error when `terrains` has no such child.
  void GenerateWorld();
  // Finds the two spawn sets of the shown terrain; one error when either is missing.
  void GetSpawnPoints();
  // Places `nbRessourcesToSpawn` pairs of the level resource's source template at unused spawn
  // points, one of each set per pair, each turned to a random whole angle about Y. The draws of
  // a pair: index 1 (redrawn while used), index 2 (the same), angle 1, angle 2. Scattering stops
  // with one warning once either set has no unused point left.
  void GenerateRessources();
  // Gives every icon the level resource's icon, then every left bridge and then every right
  // bridge a requirement drawn in [40, 70) with its text. The text array of a side decides how
  // many of its bridges get one; texts beyond its bridges are left alone with one error.
  void InitUIBridge();
  // One enemy died. The death that brings the count to `nbEnnemis` wins the level, once.
  void CheckEnnemisLife() override;
  // Pops in the Next button.
  void ShowBtnNext();

  bool IsEnd() const { return isEnd; }

  // Warns (the load goes on) when a terrain has fewer points in a spawn set than
  // `nbRessourcesToSpawn`.
  void CheckLoadedFields(LoadCheck& check) const;

  static void DescribeFields(FieldTableBuilder<LevelManager>& b);

 private:
  // Draws an unused index of `set`'s children, records it in `used` and places `source` there.
  SceneNode* PlaceAtFreePoint(const SceneNode& set, std::vector<int>& used,
                              const TemplateRef& source) const;
  // Draws the requirements of one side.
  void InitBridges(std::vector<Ref<Bridge>>& bridges, std::vector<Ref<TextLabel>>& texts,
                   const char* bridgesField, const char* textsField) const;
  // The shown terrain, or nullptr (reported by GenerateWorld).
  SceneNode* Terrain() const;
};

using LevelType = LevelManager::LevelType;

const EnumNames& EnumNamesOf(LevelManager::LevelType*);
