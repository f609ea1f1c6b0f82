/*
 * Gives the scene's resource tables their lookup, their load check and their field registration. A
 * RessourceType value doubles as an index into `ressources`, so the order of that list is part of
 * the data's meaning. CheckLoadedFields passes each filled template reference to the checks in
 * template_checks.h and turns the first failure into a refused load.
 */
#include "game/resources/ressource_manager.h"

#include "game/resources/template_checks.h"
#include "platform/core/log.h"

void Ressource::DescribeFields(FieldTableBuilder<Ressource>& b) {
  b.Field("name", &Ressource::name)
      .Field("icon", &Ressource::icon)
      .Field("templateObject", &Ressource::templateObject);
}

// The pointer parameter is unnamed and never read; it only selects this overload by type. The
// numbers must match the enumeration in the header, so a new resource needs a line in both places.
const EnumNames& EnumNamesOf(RessourceManager::RessourceType*) {
  static const EnumNames names{{{"BROKEN_BRICK", 0},
                                {"BRICK", 1},
                                {"STONE", 2},
                                {"IRON_ORE", 3},
                                {"IRON", 4},
                                {"SAND", 5},
                                {"GLASS", 6},
                                {"WOOD", 7},
                                {"WOOD_BOARD", 8},
                                {"METAL_ORE", 9},
                                {"METAL", 10},
                                {"DIAMOND_ORE", 11},
                                {"DIAMOND", 12},
                                {"MEAT", 13}}};
  return names;
}

const Ressource* RessourceManager::Entry(RessourceType type) const {
  // A negative type wraps to a huge unsigned index here, which is harmless because the next test
  // rejects it before any access. With 14 entries, types 0 to 13 pass and 14 logs an error.
  const auto index = static_cast<std::size_t>(type);
  if (type < 0 || index >= ressources.size()) {
    Log::Error("RessourceManager.ressources has no entry " +
               std::to_string(static_cast<int>(type)));
    return nullptr;
  }
  return &ressources[index];
}

// The first bad entry ends the check, and its path names the position: a bad piece at index 3 is
// reported as "ressources/3/templateObject".
void RessourceManager::CheckLoadedFields(LoadCheck& check) const {
  std::string error;
  for (std::size_t i = 0; i < ressources.size(); ++i) {
    const TemplateRef& piece = ressources[i].templateObject;
    if (piece && !CheckFlightPiece(*piece.Get(), error))
      return check.Fail("ressources/" + std::to_string(i) + "/templateObject", error);
  }
  for (std::size_t i = 0; i < sourcesPoints.size(); ++i) {
    const TemplateRef& source = sourcesPoints[i];
    if (source && !CheckSource(*source.Get(), error))
      return check.Fail("sourcesPoints/" + std::to_string(i), error);
  }
}

void RessourceManager::DescribeFields(FieldTableBuilder<RessourceManager>& b) {
  b.Field("ressources", &RessourceManager::ressources)
      .Field("ressourcesColor", &RessourceManager::ressourcesColor)
      .Field("sourcesPoints", &RessourceManager::sourcesPoints);
}

void RessourceItem::DescribeFields(FieldTableBuilder<RessourceItem>& b) {
  b.Field("idRessource", &RessourceItem::idRessource).Field("quantity", &RessourceItem::quantity);
}

void RessourceItemBuilding::DescribeFields(FieldTableBuilder<RessourceItemBuilding>& b) {
  b.Field("idRessource", &RessourceItemBuilding::idRessource)
      .Field("quantityNeeded", &RessourceItemBuilding::quantityNeeded)
      .Field("actualQuantity", &RessourceItemBuilding::actualQuantity);
}
