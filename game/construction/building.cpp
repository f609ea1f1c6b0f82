/*
 * Turns deliveries into a finished building and keeps that progress in the store. The first frame
 * restores the stored state, then creates the slots. After that AddRessource moves units from the
 * inventory into the first requirement, and the unit that completes it runs BuildBuilding, which
 * passes the turn to the next building through the manager. The manager can call DeployBuilding
 * before this building has had its own first frame, so that method must not rely on anything set
 * there.
 */
#include "game/construction/building.h"

#include <cstdint>
#include <string>

#include "game/construction/building_manager.h"
#include "game/flow/progress_keys.h"
#include "game/flow/progress_store.h"
#include "game/resources/player_inventory.h"
#include "game/resources/saturated_count.h"
#include "library/quento.h"
#include "platform/core/log.h"
#include "platform/scene/scene_node.h"

using QuentoUtilities::Quento;

namespace {
// "IRON_ORE (3)": a type as a scene writes it, with its number.
std::string TypeText(RessourceType type) {
  const int number = static_cast<int>(type);
  // The null pointer is never read: its type alone picks the EnumNamesOf overload.
  for (const auto& [name, value] : EnumNamesOf(static_cast<RessourceType*>(nullptr)).values)
    if (value == number) return name + " (" + std::to_string(number) + ")";
  // A number that the table does not name is still reported, as the bare number.
  return std::to_string(number);
}
}  // namespace

const EnumNames& EnumNamesOf(Building::BuildingType*) {
  // Built on the first call and shared afterwards, so the returned reference stays valid for
  // callers that keep it.
  static const EnumNames names{{{"CASTLE", Building::CASTLE},
                                {"BRICK_WORKSHOP", Building::BRICK_WORKSHOP},
                                {"IRON_WORKSHOP", Building::IRON_WORKSHOP},
                                {"FORGE", Building::FORGE}}};
  return names;
}

void Building::OnFirstFrame() {
  BuildingManager* manager = BuildingManager::Instance();
  // Kept for InChain, so it has to be set before InChain is asked below. Without a manager the
  // building counts as out of the chain.
  manager_ = manager;
  // A listed building at the wrong place was reported by the manager's first frame.
  if (manager && !manager->Carries(*this) && !manager->Lists(Node()))
    Log::Error("Building \"" + buildingName + "\" with buildingIndex " +
               std::to_string(buildingIndex) +
               " is not in BuildingManager.buildings: it is left out of the chain");
  // Has to come before InitUISlot, which prints `actualQuantity`: with 12 of 50 stored, the slot
  // would otherwise show the scene's count until the next delivery.
  if (InChain()) InitBuilding();
  InitUISlot();
  if (TextLabel* title = Use(textTitleBuilding, "Building.textTitleBuilding"))
    title->text = buildingName;
}

void Building::InitBuilding() {
  SettingsStore* store = ProgressStore("building progress");
  if (!store) return;
  // The default 0 covers a building with nothing stored: it is not built and its count starts at
  // 0.
  if (store->Get(ProgressKeys::Building(buildingIndex), 0) == 1) {
    Show(goFoundation, false, "Building.goFoundation");
    Show(goBuilding, true, "Building.goBuilding");
    ShowTitle();
    isBuild = true;
  }
  if (!ressourcesNeededs.empty())
    ressourcesNeededs.front().actualQuantity =
        store->Get(ProgressKeys::BuildingQuantity(buildingIndex), 0);
}

void Building::InitUISlot() {
  SceneNode* layout = Use(contentLayout, "Building.contentLayout");
  if (!layout) return;
  for (const RessourceItemBuilding& requirement : ressourcesNeededs) {
    SceneNode* slotNode = Instantiate(templateUIItem, *layout, "Building.templateUIItem");
    // A template that cannot be instantiated ends the loop, since the remaining requirements use
    // the same one.
    if (!slotNode) return;
    SlotUI* slot = slotNode->GetComponent<SlotUI>();
    if (!slot) {
      Log::Error("Building.templateUIItem \"" + templateUIItem.Path() +
                 "\" has no SlotUI on its root");
      // The new node stays under the layout but gets no map entry, so SetUpSlot will report an
      // error if this type is delivered.
      continue;
    }
    // emplace keeps an existing entry, so a second slot of the same type would never be updated;
    // CheckLoadedFields refuses such a list.
    slotUIs.emplace(static_cast<int>(requirement.idRessource), slot);
    slot->SetUp(requirement);
  }
}

// The lookups that can fail come before the first change, so a refused attempt leaves the
// inventory, the delivered count and the store as they were.
bool Building::AddRessource() {
  if (!InChain() || ressourcesNeededs.empty()) return false;
  SettingsStore* store = ProgressStore("building progress");
  if (!store) return false;
  PlayerInventory* inventory = PlayerInventory::Instance();
  if (!inventory) return false;
  RessourceItemBuilding& need = ressourcesNeededs.front();
  RessourceItem* item = inventory->Find(need.idRessource);
  if (!item) {
    Log::Error("PlayerInventory.ressourceItems has no " + TypeText(need.idRessource) +
               " entry: Building \"" + buildingName + "\" takes nothing");
    return false;
  }

  bool taken = false;
  if (item->quantity >= 1 && !isBuild) {
    // `item` and `need` refer to the live entries, so these two lines move the unit itself. The
    // arithmetic is done in 64 bits so that a count at the int limit saturates and does not
    // overflow.
    item->quantity = SaturatedCount(std::int64_t{item->quantity} - 1);
    need.actualQuantity = SaturatedCount(std::int64_t{need.actualQuantity} + 1);
    // Passing true also stores the inventory, so the unit taken and the count it went into are
    // both saved within this call.
    inventory->UpdateUIText(true);
    store->Set(ProgressKeys::BuildingQuantity(buildingIndex), need.actualQuantity);
    SetUpSlot(need);
    taken = true;
  }
  // The count grows by one per delivery, so from below it lands exactly on the need: at 49 of 50,
  // this unit makes 50 and the building is built in the same call.
  if (need.actualQuantity == need.quantityNeeded && !isBuild) BuildBuilding();
  return taken;
}

// AddRessource has checked InChain before it calls this, so `buildingIndex` is a valid chain
// position for the store key and for EnableNextBuilding.
void Building::BuildBuilding() {
  Show(goFoundation, false, "Building.goFoundation");
  Show(goBuilding, true, "Building.goBuilding");
  // Plain Get, because Show has just reported a missing model and a second error would add
  // nothing.
  if (SceneNode* model = goBuilding.Get())
    Quento::Bounce(model, Vec3(1.1f, 1.1f, 1.1f), 0.3f, 0.2f, 0.0f);
  if (ParticleEffect* poof = Use(particlePoof, "Building.particlePoof")) poof->Play();
  // From here on AddRessource takes no more units and does not enter this method again.
  isBuild = true;
  if (SettingsStore* store = ProgressStore("building progress"))
    store->Set(ProgressKeys::Building(buildingIndex), 1);
  if (BuildingManager* manager = BuildingManager::Instance())
    manager->EnableNextBuilding(buildingIndex);
}

void Building::DeployBuilding() {
  // Asks for the instance and does not use `manager_`, which is still empty when the manager's
  // first frame deploys this building.
  BuildingManager* manager = BuildingManager::Instance();
  if (!manager) return;
  if (!manager->Carries(*this)) {
    Log::Error("Building \"" + buildingName + "\" with buildingIndex " +
               std::to_string(buildingIndex) + " is left out of the chain: it is not deployed");
    return;
  }
  Show(goFoundation, true, "Building.goFoundation");
  ShowTitle();
  if (SettingsStore* store = ProgressStore("building progress"))
    store->Set(ProgressKeys::BuildingDeploy(buildingIndex), 1);
}

// False until the first frame has set `manager_`, so a delivery before then is refused.
bool Building::InChain() const {
  const BuildingManager* manager = manager_.Get();
  return manager && manager->Carries(*this);
}

void Building::SetUpSlot(const RessourceItemBuilding& ressourceItem) {
  // find, not operator[], so that asking for an unknown type does not add an empty entry.
  const auto it = slotUIs.find(static_cast<int>(ressourceItem.idRessource));
  SlotUI* slot = it == slotUIs.end() ? nullptr : it->second.Get();
  if (!slot) {
    Log::Error("Building \"" + buildingName + "\" has no slot for " +
               TypeText(ressourceItem.idRessource));
    return;
  }
  slot->SetUp(ressourceItem);
}

void Building::Show(const Ref<SceneNode>& node, bool shown, const char* where) {
  if (SceneNode* n = Use(node, where)) n->SetActive(shown);
}

// Shows the node only; the text in it is written by OnFirstFrame.
void Building::ShowTitle() {
  if (TextLabel* title = Use(textTitleBuilding, "Building.textTitleBuilding"))
    title->Node().SetActive(true);
}

void Building::CheckLoadedFields(LoadCheck& check) const {
  if (ressourcesNeededs.empty()) {
    check.Fail("ressourcesNeededs", "a building needs at least one requirement");
    return;
  }
  const RessourceType first = ressourcesNeededs.front().idRessource;
  // HoldsType is static, so the check can run during a load, when there may be no inventory yet.
  if (!PlayerInventory::HoldsType(first)) {
    check.Fail("ressourcesNeededs/0/idRessource",
               "the first requirement takes deliveries from the inventory, which holds no " +
                   TypeText(first));
    return;
  }
  // Compares each requirement with the earlier ones and blames the later of a pair: with types A,
  // B, A the error names requirement 2 and points back to requirement 0. It stops at the first
  // pair found.
  for (std::size_t k = 1; k < ressourcesNeededs.size(); ++k)
    for (std::size_t j = 0; j < k; ++j)
      if (ressourcesNeededs[k].idRessource == ressourcesNeededs[j].idRessource) {
        check.Fail("ressourcesNeededs/" + std::to_string(k) + "/idRessource",
                   "requirement " + std::to_string(j) + " has the type " +
                       TypeText(ressourcesNeededs[k].idRessource) +
                       " already: each requirement keys its own slot");
        return;
      }
}

// `isBuild` is described but not serialised: its value comes from the store through InitBuilding.
void Building::DescribeFields(FieldTableBuilder<Building>& b) {
  b.Field("buildingIndex", &Building::buildingIndex)
      .Field("buildingType", &Building::buildingType)
      .Field("buildingName", &Building::buildingName)
      .Field("isBuild", &Building::isBuild, kNotSerialised)
      .Field("textTitleBuilding", &Building::textTitleBuilding, kRequired)
      .Field("ressourcesNeededs", &Building::ressourcesNeededs)
      .Field("goFoundation", &Building::goFoundation, kRequired)
      .Field("goBuilding", &Building::goBuilding, kRequired)
      .Field("particlePoof", &Building::particlePoof, kRequired)
      .Field("templateUIItem", &Building::templateUIItem)
      .Field("contentLayout", &Building::contentLayout, kRequired);
}
