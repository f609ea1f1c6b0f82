#pragma once
// The home base's chain of buildings as fixture scene text, and the asset folder such scenes
// read: the slot templates, the resources' icons and the floating reward text.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/vec3.h"
#include "tests/support/scene_text.h"

// One requirement as the scene writes it; `type` is the JSON value ("\"BRICK\"" or "14").
struct Need {
  std::string type;
  int needed = 3;
  int actual = 0;
};

// One building: node "Building<k>" (id "b<k>", k its place among the scene's buildings) at `at`,
// with children Foundation, Model, Title, Poof, Slots and its delivery zone Zone (tag
// "Building", at the building's origin, a box trigger 3 x 2 x 3 centred 4 units towards +X). The
// scene shows the foundation and title of the first one only.
struct BuildingSpec {
  int index;  // its buildingIndex
  std::vector<Need> needs = {{Quoted("BRICK")}};
  std::string type = Quoted("CASTLE");
  std::string slotTemplate = "Prefabs/Slot";
  Vec3 at = {};
};

// The JSON of building `b` at place `k`.
std::string BuildingNode(const BuildingSpec& b, std::size_t k);

// The JSON of a RessourceManager component whose resources show the icons and fly the pieces of
// HomeAssets, with its sources Pile (broken brick) and Stone (iron ore).
std::string RessourceCatalogue();

// A fresh asset folder, removed with it: the slot templates Prefabs/Slot (a SlotUI with its
// count and icon) and Prefabs/NoSlot (no script), the icons Sprites/<type>, the floating text
// Prefabs/UI/EarnText, the flight pieces Prefabs/Pieces/<type> (a mesh and a box trigger 0.3)
// and the farmable sources Prefabs/Sources/Pile and Prefabs/Sources/Stone.
class HomeAssets {
 public:
  HomeAssets();
  ~HomeAssets();
  HomeAssets(const HomeAssets&) = delete;
  HomeAssets& operator=(const HomeAssets&) = delete;

  // Writes `text` to the asset file `file` (a path inside the folder).
  void Write(const std::string& file, const std::string& text) const;

  std::filesystem::path dir;
};
