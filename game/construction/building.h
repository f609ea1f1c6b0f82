#pragma once
// One building of the home base's chain: a foundation that takes deliveries from the player's
// inventory until its first requirement is met, then the finished model. Its progress lives in
// the store under "Building" + i (built), "BuildingQuantity" + i (delivered so far) and
// "BuildingDeploy" + i (foundation shown), i being `buildingIndex`.
//
// A building takes part in the chain only while it is element `buildingIndex` of
// BuildingManager.buildings. One that is not (a wrong or duplicate index, or a node missing from
// the list) is left out with one error: it restores nothing, is never deployed, takes no
// deliveries and writes no key, so it can never touch another building's progress.
//
// A scene or template refuses a building without a requirement, whose first requirement is not
// a type the inventory holds, or whose requirements repeat a type (each keys its own slot).

#include <map>
#include <string>
#include <vector>

#include "game/construction/slot_ui.h"
#include "game/resources/ressource_manager.h"
#include "platform/scene/field_table.h"
#include "platform/scene/load_check.h"
#include "platform/scene/node_template.h"
#include "platform/scene/script.h"
#include "platform/ui/particle_effect.h"
#include "platform/ui/text_label.h"

class BuildingManager;

class Building : public Script {
 public:
  // Which market the building opens once built.
  enum BuildingType : int {
    CASTLE = 0,
    BRICK_WORKSHOP = 1,
    IRON_WORKSHOP = 2,
    FORGE = 3,
  };

  // Position in BuildingManager.buildings, and the number in the store keys.
  int buildingIndex = 0;
  BuildingType buildingType = CASTLE;
  // Title shown by `textTitleBuilding`.
  std::string buildingName;
  // Built. Starts clear; restored from the store on the first frame.
  bool isBuild = false;
  // The title in the world; its node is shown once the building is deployed or built.
  Ref<TextLabel> textTitleBuilding;
  // The requirements. Only the first takes deliveries, is stored and decides completion; every
  // one gets a slot.
  std::vector<RessourceItemBuilding> ressourcesNeededs;
  // Shown while the building waits for deliveries.
  Ref<SceneNode> goFoundation;
  // The finished model.
  Ref<SceneNode> goBuilding;
  // Played when the building is built.
  Ref<ParticleEffect> particlePoof;
  // The slot template; its root carries a SlotUI.
  TemplateRef templateUIItem;
  // Parent of the slots, in requirement order.
  Ref<SceneNode> contentLayout;
  // One slot per requirement, keyed by the requirement's type number.
  std::map<int, Ref<SlotUI>> slotUIs;

  // Restores the stored progress (when the building is in the chain), creates the slots and
  // shows the title.
  void OnFirstFrame() override;
  // Restores the stored progress: built (model and title shown, foundation hidden, `isBuild`)
  // when "Building" + i is exactly 1, and the first requirement's delivered count.
  void InitBuilding();
  // Creates one slot per requirement under `contentLayout` and shows the requirement in it.
  void InitUISlot();
  // One delivery attempt: takes one unit of the first requirement's type from the inventory
  // when the building is in the chain, not built and the inventory holds one; counts it, stores
  // the inventory and the delivered count and shows it. Then builds the building when the
  // delivered count equals the needed count exactly. True when a unit was taken. An inventory
  // without an entry of the type (not loaded yet) delivers nothing.
  bool AddRessource();
  // Shows the foundation and the title and stores "BuildingDeploy" + i = 1; the model and
  // `isBuild` stay as they are. Refused, with an error, for a building left out of the chain.
  void DeployBuilding();

  // The load's check: at least one requirement, the first of a type the inventory holds, no
  // type twice.
  void CheckLoadedFields(LoadCheck& check) const;

  static void DescribeFields(FieldTableBuilder<Building>& b);

 private:
  // Replaces the foundation by the model with a bounce and a burst, stores the building as
  // built and deploys the next one of the chain. The state is stored and the next building
  // deployed even when a visual's node has gone (one error each), so a completed delivery is
  // never lost.
  void BuildBuilding();
  // Whether the building is element `buildingIndex` of the manager's list.
  bool InChain() const;
  // Shows `ressourceItem` in the slot of its type.
  void SetUpSlot(const RessourceItemBuilding& ressourceItem);
  // Shows or hides a node of the building, with one error when it has gone.
  static void Show(const Ref<SceneNode>& node, bool shown, const char* where);
  void ShowTitle();

  // The manager found on the first frame.
  Ref<BuildingManager> manager_;
};

const EnumNames& EnumNamesOf(Building::BuildingType*);
