#pragma once
// The home base's chain of buildings as fixture scene text, and the asset folder such scenes
// read: the slot templates, the resources' icons and the floating reward text.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// `name` in double quotes, as a JSON string.
std::string Quoted(const char* name);

// One requirement as the scene writes it; `type` is the JSON value ("\"BRICK\"" or "14").
struct Need {
  std::string type;
  int needed = 3;
  int actual = 0;
};

// One building: node "Building<k>" (id "b<k>", k its place among the scene's buildings) with
// children Foundation, Model, Title, Poof, Slots and its zone (tag "Building"). The scene shows
// the foundation and title of the first one only.
struct BuildingSpec {
  int index;  // its buildingIndex
  std::vector<Need> needs = {{Quoted("BRICK")}};
  std::string type = Quoted("CASTLE");
  std::string slotTemplate = "Prefabs/Slot";
};

// The JSON of building `b` at place `k`.
std::string BuildingNode(const BuildingSpec& b, std::size_t k);

// The JSON of a RessourceManager component whose resources show the icons of HomeAssets.
std::string RessourceCatalogue();

// A fresh asset folder, removed with it: the slot templates Prefabs/Slot (a SlotUI with its
// count and icon) and Prefabs/NoSlot (no script), the icons Sprites/<type> and the floating
// text Prefabs/UI/EarnText.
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
