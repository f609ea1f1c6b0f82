#pragma once
// The chain of the home base's buildings. Its first frame runs before the buildings' own (order
// -10): it deploys again every building stored as deployed, so that a building stored as built
// as well hides that foundation on its own first frame, and it unlocks the bought iron-ore
// portal.
//
// Element i of `buildings` must carry the Building whose `buildingIndex` is i. The first frame
// reports each element that does not (or that has no Building) with one error and leaves it out
// of the chain; nothing reads or deploys it afterwards.

#include <vector>

#include "library/mono_singleton.h"
#include "platform/scene/field_table.h"

class Building;
class SceneNode;

class BuildingManager : public MonoSingleton<BuildingManager> {
 public:
  static constexpr int kExecutionOrder = -10;

  // Every building node, in build order.
  std::vector<Ref<SceneNode>> buildings;
  // The portal to the iron-ore expedition: the node with its trigger and its tag.
  Ref<SceneNode> portalIron;

  // Deploys the buildings stored as deployed, in list order; with "PortalIron" exactly 1, hides
  // child 1 of child 1 of `portalIron` and tags it "PortalIronOre".
  void OnFirstFrame() override;
  // Deploys the building after the one of `index`, when the list has one there and it is in the
  // chain; otherwise does nothing.
  void EnableNextBuilding(int index);

  // Whether `building` is in the chain: element `buildingIndex` of the list carries it.
  bool Carries(const Building& building) const;
  // Whether `node` is an element of the list.
  bool Lists(const SceneNode& node) const;

  static void DescribeFields(FieldTableBuilder<BuildingManager>& b);

 private:
  // The Building of element `index` when that element carries the Building of index `index`,
  // else nullptr.
  Building* ChainedAt(std::size_t index) const;
  // The error of element `index`, which is left out of the chain.
  void ReportLeftOut(std::size_t index) const;
  void UnlockPortalIron();
};
