/*
 * Sets up one expedition level on the first frame, then counts enemy deaths until the level is
 * won. Set-up is a chain: levelType picks the terrain, the terrain supplies the two spawn sets,
 * the sets supply the points for the sources, and ressourceType picks the source template, the
 * icons and the bag's resource. Showing the terrain and searching it share one lookup, so both act
 * on the same node. The lists of used indices carry over from draw to draw, and isEnd keeps the
 * victory steps from running twice. A missing reference skips its own step and lets the later ones
 * run.
 */
#include "game/flow/level_manager.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "game/flow/progress_keys.h"
#include "game/flow/progress_store.h"
#include "game/flow/quento_analytics.h"
#include "game/movement/player_movement.h"
#include "game/resources/player_controller.h"
#include "game/resources/saturated_count.h"
#include "library/quento.h"
#include "library/transform_extensions.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/scene/scene_node.h"
#include "platform/services/haptic_feedback.h"

using QuentoUtilities::Quento;

namespace {
constexpr const char* kSpawnSet1 = "SpawnPoints1";
constexpr const char* kSpawnSet2 = "SpawnPoints2";
// Bridge requirements are drawn in [kMinNeeded, kMaxNeeded).
constexpr int kMinNeeded = 40;
constexpr int kMaxNeeded = 70;

// Builds names such as "LevelManager.bridgeLeft[2]", so a message points at the exact array
// element.
std::string Element(const char* field, std::size_t i) {
  return std::string("LevelManager.") + field + "[" + std::to_string(i) + "]";
}

// The bounce that pops a panel in: from nothing to 1.1 times its scale and back.
void PopIn(const Ref<SceneNode>& node, const char* where) {
  if (SceneNode* n = Use(node, where)) Quento::BounceFrom0(n, n->LocalScale() * 1.1f, 0.3f, 0.2f);
}
}  // namespace

// The pointer parameter is never read; its type alone selects this overload. The table is built on
// the first call and shared afterwards.
const EnumNames& EnumNamesOf(LevelManager::LevelType*) {
  static const EnumNames names{
      {{"PRAIRIE", LevelManager::PRAIRIE}, {"NEIGE", LevelManager::NEIGE}}};
  return names;
}

// The order matters: GenerateRessources draws from the sets that GetSpawnPoints finds, and would
// return with nothing placed if it ran first.
void LevelManager::OnFirstFrame() {
  if (PlayerBag* bag = Use(playerBag, "LevelManager.playerBag"))
    bag->currentRessource = ressourceType;
  GenerateWorld();
  GetSpawnPoints();
  GenerateRessources();
  InitUIBridge();
  // The target is taken once, so children added to the node later do not raise it. Without the
  // node, nbEnnemis keeps its loaded value.
  if (SceneNode* enemies = Use(ennemis, "LevelManager.ennemis"))
    nbEnnemis = SaturatedCount(static_cast<std::int64_t>(enemies->ChildCount()));
}

// Activates the chosen variant and hides none, so the other variants must already be inactive in
// the scene.
void LevelManager::GenerateWorld() {
  SceneNode* parent = Use(terrains, "LevelManager.terrains");
  if (!parent) return;
  if (SceneNode* terrain = Terrain()) {
    terrain->SetActive(true);
    return;
  }
  Log::Error("LevelManager.terrains \"" + parent->Name() + "\" has no child " +
             std::to_string(static_cast<int>(levelType)) + " for the level type: no terrain shown");
}

void LevelManager::GetSpawnPoints() {
  SceneNode* terrain = Terrain();
  if (!terrain) return;
  spawnPoints = terrain->FindChild(kSpawnSet1);
  spawnPoints2 = terrain->FindChild(kSpawnSet2);
  // Whatever was found stays stored even when the other set is missing; GenerateRessources needs
  // both and checks again.
  if (spawnPoints && spawnPoints2) return;
  std::string missing = !spawnPoints && !spawnPoints2
                            ? std::string("\"") + kSpawnSet1 + "\" nor \"" + kSpawnSet2 + "\""
                        : !spawnPoints ? std::string("\"") + kSpawnSet1 + "\""
                                       : std::string("\"") + kSpawnSet2 + "\"";
  Log::Error("Terrain \"" + terrain->Name() + "\" has no child " + missing +
             ": no source is scattered");
}

// Every check comes before the first random draw, so a level that cannot scatter at all uses up no
// random numbers here.
void LevelManager::GenerateRessources() {
  const RessourceManager* manager = RessourceManager::Instance();
  if (!manager) return;
  const auto type = static_cast<std::size_t>(ressourceType);
  // The sign test comes first because a negative type has already turned into a huge index in the
  // cast; the message prints the signed value.
  if (ressourceType < 0 || type >= manager->sourcesPoints.size()) {
    Log::Error("RessourceManager.sourcesPoints has no entry " +
               std::to_string(static_cast<int>(ressourceType)) + ": no source is scattered");
    return;
  }
  const TemplateRef& source = manager->sourcesPoints[type];
  // Zero or fewer pairs is a valid setting: it ends quietly, before missing sets or an empty
  // template matter.
  if (nbRessourcesToSpawn < 1) return;
  const SceneNode* set1 = spawnPoints.Get();
  const SceneNode* set2 = spawnPoints2.Get();
  if (!set1 || !set2) return;  // GetSpawnPoints said which is missing
  if (source.IsEmpty()) {
    Log::Error("RessourceManager.sourcesPoints[" + std::to_string(type) +
               "] is empty: no source is scattered");
    return;
  }
  for (int pair = 0; pair < nbRessourcesToSpawn; ++pair) {
    // Each point takes one source: a set with no unused point left ends the scattering, before
    // the pair's first draw.
    if (spawnGenerated1.size() >= set1->ChildCount() ||
        spawnGenerated2.size() >= set2->ChildCount()) {
      // With 10 pairs asked for and sets of 8 and 12 points, pairs 0 to 7 are placed; at pair 8
      // the first set is full and the warning reports 8 pairs scattered.
      Log::Warning("LevelManager.nbRessourcesToSpawn asks for " +
                   std::to_string(nbRessourcesToSpawn) + " pairs but \"" + set1->Name() +
                   "\" has " + std::to_string(set1->ChildCount()) + " points and \"" +
                   set2->Name() + "\" " + std::to_string(set2->ChildCount()) + ": " +
                   std::to_string(pair) + " pairs scattered");
      return;
    }
    SceneNode* first = PlaceAtFreePoint(*set1, spawnGenerated1, source);
    SceneNode* second = PlaceAtFreePoint(*set2, spawnGenerated2, source);
    // The angle is drawn even when no source was created, so the sequence of draws stays the same
    // either way.
    const int angle1 = Random::Range(0, 360);
    if (first) TransformExtensions::setRotLocY(*first, static_cast<float>(angle1));
    const int angle2 = Random::Range(0, 360);
    if (second) TransformExtensions::setRotLocY(*second, static_cast<float>(angle2));
  }
}

// Draws again until the index is new. With 4 children and 0 and 2 used, a draw of 2 is thrown away
// and a draw of 3 is kept, leaving 0, 2 and 3 used. With every index used the loop would never
// end, so callers must check first.
SceneNode* LevelManager::PlaceAtFreePoint(const SceneNode& set, std::vector<int>& used,
                                          const TemplateRef& source) const {
  // The caller saw a free point, so the redraws end.
  const int count = static_cast<int>(set.ChildCount());
  int index = Random::Range(0, count);
  while (std::find(used.begin(), used.end(), index) != used.end()) index = Random::Range(0, count);
  // Recorded before the source is created, so the point counts as taken even if that yields
  // nothing. The caller's size check relies on one distinct entry per call.
  used.push_back(index);
  return Instantiate(source, set.Child(static_cast<std::size_t>(index))->Position(),
                     "RessourceManager.sourcesPoints");
}

void LevelManager::InitUIBridge() {
  const RessourceManager* manager = RessourceManager::Instance();
  const Ressource* entry = manager ? manager->Entry(ressourceType) : nullptr;
  // Without an entry the icons keep their sprites, but the bridges below still get their
  // requirements.
  if (entry) {
    for (std::size_t i = 0; i < iconRessourcesNeeded.size(); ++i) {
      const std::string where = Element("iconRessourcesNeeded", i);
      if (UiImage* icon = Use(iconRessourcesNeeded[i], where.c_str())) icon->sprite = entry->icon;
    }
  }
  InitBridges(bridgeLeft, textRessourceLeftBridges, "bridgeLeft", "textRessourceLeftBridges");
  InitBridges(bridgeRight, textRessourceRightBridges, "bridgeRight", "textRessourceRightBridges");
}

void LevelManager::InitBridges(std::vector<Ref<Bridge>>& bridges,
                               std::vector<Ref<TextLabel>>& texts, const char* bridgesField,
                               const char* textsField) const {
  // With 3 texts and 2 bridges, elements 0 and 1 are set and text 2 is reported. With 2 texts and
  // 3 bridges, bridge 2 keeps the requirement it had and nothing is logged.
  if (texts.size() > bridges.size())
    Log::Error(std::string("LevelManager.") + textsField + " has " + std::to_string(texts.size()) +
               " texts for " + std::to_string(bridges.size()) + " bridges in " + bridgesField +
               ": the texts from " + std::to_string(bridges.size()) + " on are left as they are");
  const std::size_t count = std::min(texts.size(), bridges.size());
  for (std::size_t i = 0; i < count; ++i) {
    const std::string bridgeWhere = Element(bridgesField, i);
    Bridge* bridge = Use(bridges[i], bridgeWhere.c_str());
    // A missing bridge takes no draw and leaves its text alone; a missing text, below, still
    // leaves the bridge with its new requirement.
    if (!bridge) continue;
    bridge->ressourceTypeNeeded = ressourceType;
    const int needed = Random::Range(kMinNeeded, kMaxNeeded);
    bridge->ressourceNeeded = needed;
    const std::string textWhere = Element(textsField, i);
    if (TextLabel* text = Use(texts[i], textWhere.c_str())) text->text = std::to_string(needed);
  }
}

void LevelManager::CheckEnnemisLife() {
  // The sum is made in 64 bits, so adding one to the largest int cannot overflow before the count
  // is narrowed.
  nbEnnemisKilled = SaturatedCount(std::int64_t{nbEnnemisKilled} + 1);
  // With 3 enemies, deaths 1 and 2 return here and death 3 wins. A fourth call still raises the
  // count but stops at isEnd.
  if (nbEnnemisKilled < nbEnnemis || isEnd) return;
  isEnd = true;
  PopIn(lvlCompUI, "LevelManager.lvlCompUI");
  ShowBtnNext();
  if (PlayerController* player = PlayerController::Instance())
    if (PlayerMovement* movement = Use(player->playerMovement, "PlayerController.playerMovement"))
      movement->canMove = false;
  HapticFeedback::Success();
  // The finish report carries the level counter from before the increment.
  if (QuentoAnalytics* analytics = QuentoAnalytics::Instance()) analytics->AnalyseEnd(true);
  // AnalyseEnd reads this same counter, so with 4 stored the win is reported as level 4 and 5 is
  // stored afterwards. An absent counter reads as 0 and becomes 1. The step does not depend on the
  // analytics object being there.
  if (SettingsStore* store = ProgressStore("the level counter"))
    store->Set(ProgressKeys::kLevelDisplay,
               SaturatedCount(std::int64_t{store->Get(ProgressKeys::kLevelDisplay, 0)} + 1));
}

void LevelManager::ShowBtnNext() {
  PopIn(btnNext, "LevelManager.btnNext");
}

SceneNode* LevelManager::Terrain() const {
  const SceneNode* parent = terrains.Get();
  // A negative type is refused before the cast, which would turn it into a huge index.
  if (!parent || levelType < 0) return nullptr;
  return parent->Child(static_cast<std::size_t>(levelType));
}

// Looks at every terrain, not just the one levelType names, because the teleport may still change
// the type before the first frame.
void LevelManager::CheckLoadedFields(LoadCheck& check) const {
  (void)check;  // a short spawn set is a warning: the level still loads and scatters what fits
  const SceneNode* parent = terrains.Get();
  if (!parent) return;
  for (const auto& terrain : parent->Children()) {
    // Stays null when the terrain has neither set, and such a terrain is passed over. With only
    // one set present, that one is measured.
    const SceneNode* smaller = nullptr;
    for (const char* name : {kSpawnSet1, kSpawnSet2})
      if (const SceneNode* set = terrain->FindChild(name))
        if (!smaller || set->ChildCount() < smaller->ChildCount()) smaller = set;
    // The child count is compared as a signed number; unsigned, a negative request would look huge
    // and warn wrongly. With sets of 12 and 8 points, a request for 10 warns and a request for 8
    // does not.
    if (!smaller || static_cast<std::int64_t>(smaller->ChildCount()) >= nbRessourcesToSpawn)
      continue;
    Log::Warning("LevelManager.nbRessourcesToSpawn is " + std::to_string(nbRessourcesToSpawn) +
                 " but \"" + smaller->Name() + "\" of terrain \"" + terrain->Name() +
                 "\" has only " + std::to_string(smaller->ChildCount()) +
                 " points: that level scatters " + std::to_string(smaller->ChildCount()) +
                 " pairs at most");
  }
}

// The spawn sets, used indices and isEnd are run-time state and are not serialised.
// nbEnnemisKilled is serialised, so a loaded value counts as deaths already made.
void LevelManager::DescribeFields(FieldTableBuilder<LevelManager>& b) {
  b.Field("levelType", &LevelManager::levelType)
      .Field("ressourceType", &LevelManager::ressourceType)
      .Field("level", &LevelManager::level, kNotSerialised)
      .Field("nbRessourcesToSpawn", &LevelManager::nbRessourcesToSpawn)
      .Field("terrains", &LevelManager::terrains, kRequired)
      .Field("bridgeLeft", &LevelManager::bridgeLeft)
      .Field("bridgeRight", &LevelManager::bridgeRight)
      .Field("playerBag", &LevelManager::playerBag, kRequired)
      .Field("spawnPoints", &LevelManager::spawnPoints, kNotSerialised)
      .Field("spawnPoints2", &LevelManager::spawnPoints2, kNotSerialised)
      .Field("iconRessourcesNeeded", &LevelManager::iconRessourcesNeeded)
      .Field("textRessourceLeftBridges", &LevelManager::textRessourceLeftBridges)
      .Field("textRessourceRightBridges", &LevelManager::textRessourceRightBridges)
      .Field("currentIconRessourceInUI", &LevelManager::currentIconRessourceInUI)
      .Field("nbEnnemis", &LevelManager::nbEnnemis)
      .Field("nbEnnemisKilled", &LevelManager::nbEnnemisKilled)
      .Field("ennemis", &LevelManager::ennemis, kRequired)
      .Field("lvlCompUI", &LevelManager::lvlCompUI, kRequired)
      .Field("btnNext", &LevelManager::btnNext, kRequired)
      .Field("spawnGenerated1", &LevelManager::spawnGenerated1, kNotSerialised)
      .Field("spawnGenerated2", &LevelManager::spawnGenerated2, kNotSerialised)
      .Field("isEnd", &LevelManager::isEnd, kNotSerialised);
}
