/*
 * Keeps the buildings in order and decides which of them take part. ChainedAt is the one test of
 * membership, and the first frame, EnableNextBuilding and Carries all go through it. Control runs
 * both ways: a building asks Carries before it touches its progress, and once built it calls
 * EnableNextBuilding, which deploys its successor.
 */
#include "game/construction/building_manager.h"

#include <cstdint>
#include <string>

#include "game/construction/building.h"
#include "game/construction/portal_iron.h"
#include "game/flow/progress_keys.h"
#include "game/flow/progress_store.h"
#include "platform/core/log.h"
#include "platform/scene/scene_node.h"

void BuildingManager::OnFirstFrame() {
  SettingsStore* store = ProgressStore("the deployed buildings");
  // Runs even without a store, so that wrong elements are still reported; then nothing is
  // deployed.
  for (std::size_t i = 0; i < buildings.size(); ++i) {
    Building* building = ChainedAt(i);
    if (!building) {
      ReportLeftOut(i);
      continue;
    }
    if (store && store->Get(ProgressKeys::BuildingDeploy(building->buildingIndex), 0) == 1)
      building->DeployBuilding();
  }
  if (store && store->Get(ProgressKeys::kPortalIron, 0) == 1) UnlockPortalIron();
}

void BuildingManager::EnableNextBuilding(int index) {
  // Widened before the addition, so the largest int cannot overflow. With four buildings, index 3
  // gives 4, which is past the end, and the chain stops there.
  const std::int64_t next = std::int64_t{index} + 1;
  if (next < 0 || next >= static_cast<std::int64_t>(buildings.size())) return;
  if (Building* building = ChainedAt(static_cast<std::size_t>(next))) building->DeployBuilding();
}

bool BuildingManager::Carries(const Building& building) const {
  const int index = building.buildingIndex;
  // The range test has to come first, because ChainedAt indexes the list unchecked. Comparing
  // addresses settles duplicates: of two buildings with index 1, only the one on element 1 passes.
  return index >= 0 && static_cast<std::size_t>(index) < buildings.size() &&
         ChainedAt(static_cast<std::size_t>(index)) == &building;
}

bool BuildingManager::Lists(const SceneNode& node) const {
  for (const Ref<SceneNode>& element : buildings)
    if (element.Get() == &node) return true;
  return false;
}

// `index` must be below the size of the list. A negative `buildingIndex` is turned away before the
// cast to an unsigned type.
Building* BuildingManager::ChainedAt(std::size_t index) const {
  SceneNode* node = buildings[index].Get();
  Building* building = node ? node->GetComponent<Building>() : nullptr;
  if (!building || building->buildingIndex < 0 ||
      static_cast<std::size_t>(building->buildingIndex) != index)
    return nullptr;
  return building;
}

// Call it only when ChainedAt has returned nullptr: it goes through the same causes in the same
// order, and the last message assumes that just the index mismatch is left.
void BuildingManager::ReportLeftOut(std::size_t index) const {
  const std::string element = "BuildingManager.buildings[" + std::to_string(index) + "]";
  SceneNode* node = buildings[index].Get();
  if (!node) {
    Log::Error(element + " is empty");
    return;
  }
  const Building* building = node->GetComponent<Building>();
  if (!building) {
    Log::Error(element + ": node \"" + node->Name() + "\" has no Building");
    return;
  }
  Log::Error(element + ": Building \"" + building->buildingName + "\" has buildingIndex " +
             std::to_string(building->buildingIndex) + ", not " + std::to_string(index) +
             ": it is left out of the chain");
}

// Only opens the portal again; the payment and the stored key belong to the purchase in UIManager.
void BuildingManager::UnlockPortalIron() {
  SceneNode* portal = Use(portalIron, "BuildingManager.portalIron");
  if (!portal) return;
  PortalIron::Open(*portal);
}

void BuildingManager::DescribeFields(FieldTableBuilder<BuildingManager>& b) {
  b.Field("buildings", &BuildingManager::buildings)
      .Field("portalIron", &BuildingManager::portalIron, kRequired);
}
