#pragma once
// Every key of the progress store, in one place. A composed key is its prefix followed by a
// decimal number without leading zeros ("Building" and 3 give "Building3").

#include <string>

namespace ProgressKeys {
inline constexpr const char* kLevelDisplay = "levelDisplay";
inline constexpr const char* kVib = "Vib";
inline constexpr const char* kAdditioner = "additioner";
inline constexpr const char* kPortalIron = "PortalIron";

inline std::string Building(int buildingIndex) {
  return "Building" + std::to_string(buildingIndex);
}
inline std::string BuildingQuantity(int buildingIndex) {
  return "BuildingQuantity" + std::to_string(buildingIndex);
}
inline std::string BuildingDeploy(int buildingIndex) {
  return "BuildingDeploy" + std::to_string(buildingIndex);
}
// Inventory count of a resource type, by the type's number ("Item4" for IRON).
inline std::string Item(int ressourceType) {
  return "Item" + std::to_string(ressourceType);
}
}  // namespace ProgressKeys
