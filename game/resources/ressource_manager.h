#pragma once
// The resource vocabulary: the type enumeration, the catalogue records and the global table
// that maps each type to its catalogue entry and its farmable source template.

#include <string>
#include <vector>

#include "library/mono_singleton.h"
#include "platform/scene/field_table.h"
#include "platform/scene/load_check.h"
#include "platform/scene/node_template.h"
#include "platform/ui/render_material.h"
#include "platform/ui/sprite.h"

// One catalogue entry, filled in the scene.
struct Ressource {
  std::string name;
  SpriteRef icon;              // shown in building slots and beside bridge requirements
  TemplateRef templateObject;  // one single piece of the resource

  static void DescribeFields(FieldTableBuilder<Ressource>& b);
};

class RessourceManager : public MonoSingleton<RessourceManager> {
 public:
  enum RessourceType : int {
    BROKEN_BRICK = 0,
    BRICK = 1,
    STONE = 2,
    IRON_ORE = 3,
    IRON = 4,
    SAND = 5,
    GLASS = 6,
    WOOD = 7,
    WOOD_BOARD = 8,
    METAL_ORE = 9,
    METAL = 10,
    DIAMOND_ORE = 11,
    DIAMOND = 12,
    MEAT = 13,
  };

  // Indexed by the integer value of RessourceType.
  std::vector<Ressource> ressources;
  // Painted on the stocked blocks of a bridge.
  std::vector<MaterialRef> ressourcesColor;
  // Farmable source templates, instantiated at a level's spawn points.
  std::vector<TemplateRef> sourcesPoints;
  // Class-wide value; no behaviour depends on it.
  static inline RessourceType ressourceType = BROKEN_BRICK;

  // The catalogue entry of `type`, or nullptr (with an error) when the scene has none.
  const Ressource* Entry(RessourceType type) const;

  // Refuses the load of a table whose flight pieces or farmable sources would break play
  // (template_checks.h); empty entries pass.
  void CheckLoadedFields(LoadCheck& check) const;

  static void DescribeFields(FieldTableBuilder<RessourceManager>& b);
};

using RessourceType = RessourceManager::RessourceType;

const EnumNames& EnumNamesOf(RessourceManager::RessourceType*);

// One inventory entry.
struct RessourceItem {
  RessourceType idRessource = RessourceManager::BROKEN_BRICK;
  int quantity = 0;

  static void DescribeFields(FieldTableBuilder<RessourceItem>& b);
};

// One requirement of a building.
struct RessourceItemBuilding {
  RessourceType idRessource = RessourceManager::BROKEN_BRICK;
  int quantityNeeded = 0;
  int actualQuantity = 0;

  static void DescribeFields(FieldTableBuilder<RessourceItemBuilding>& b);
};
