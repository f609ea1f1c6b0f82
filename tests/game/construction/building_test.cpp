// The chain of buildings at home: slots, deliveries from the inventory, completion, deployment of
// the next building, the stored progress and its restoration after a restart, the iron-ore
// portal, and the scenes and chains the game refuses. Deliveries call Building::AddRessource
// directly, as the character's zone contact does every 0.015 s.

#include "game/construction/building.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "game/construction/building_manager.h"
#include "game/resources/player_inventory.h"
#include "platform/ui/particle_effect.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"
#include "tests/game/support/building_chain.h"
#include "tests/game/support/game_world.h"

namespace {

// Input for HomeScene. Entries of `buildings` go by place, and a building's place can differ from
// the buildingIndex its spec gives it: {{0}, {2}, {2}} puts index 2 at places 1 and 2. `list`
// holds places, so a test can drop a building from the manager's list while its node stays in the
// scene.
struct HomeSpec {
  std::vector<BuildingSpec> buildings = {{0}, {1}, {2}};
  // The manager's list, by place among `buildings`.
  std::vector<int> list = {0, 1, 2};
};

// Managers and HUD at /nodes/0, the iron-ore portal at /nodes/1, the buildings from /nodes/2 on.
std::string HomeScene(const HomeSpec& spec) {
  // The five labels start with the text "untouched", which is not a number, so a count read from
  // the HUD must have been written there by the game.
  std::string labels, labelIds, list, buildings;
  for (int i = 0; i < 5; ++i) {
    const std::string n = std::to_string(i);
    // The comma goes before an element and is left out for the first, which keeps the JSON array
    // valid for a list of any length.
    labels += std::string(i ? "," : "") + R"({"id": "c)" + n + R"(", "name": "Count)" + n +
              R"(", "components": [{"class": "TextLabel", "fields": {"text": "untouched"}}]})";
    labelIds += std::string(i ? "," : "") + "\"c" + n + "\"";
  }
  // The ids are joined without spaces, as in "b0","b1","b2".
  // ElementsWithoutABuildingAreReportedOnce searches the scene for exactly this text and replaces
  // it; with another spacing the search finds nothing and the replace throws.
  for (std::size_t k = 0; k < spec.list.size(); ++k)
    list += std::string(k ? "," : "") + "\"b" + std::to_string(spec.list[k]) + "\"";
  // The leading comma is unconditional, since the portal node stands before the first building.
  // BuildingNode gets the spec and also the place k, from which the lookups by "Building" + k
  // below work.
  for (std::size_t k = 0; k < spec.buildings.size(); ++k)
    buildings += ",\n" + BuildingNode(spec.buildings[k], k);
  // The order of nodes and children matters to the tests. The refused-load cases expect the first
  // building at /nodes/2, and StoredFlags reaches Glow and Lock as children 0 and 1 of the
  // portal's second child, so a new node must not be put in front of them.
  return R"({"nodes": [
    {"name": "Managers", "components": [
      {"class": "UIManager", "fields": {"textRessourcesCount": [)" +
         labelIds + R"(]}},
      )" +
         RessourceCatalogue() + R"(,
      {"class": "PlayerInventory"},
      {"class": "BuildingManager", "fields": {"buildings": [)" +
         list + R"(], "portalIron": "portal"}}],
     "children": [)" +
         labels + R"(]},
    {"id": "portal", "name": "PortalIron", "tag": "PortailIronLock", "children": [
      {"name": "Frame"}, {"name": "Inside", "children": [{"name": "Glow"}, {"name": "Lock"}]}]})" +
         buildings + "]}";
}

// What a player sees of a building.
struct Seen {
  bool foundation = false;
  bool model = false;
  bool title = false;
  // The defaulted comparison covers the three flags together, so one EXPECT_EQ on a Sight checks
  // the whole look of a building.
  bool operator==(const Seen&) const = default;
};
// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; without it a
// mismatch would be printed as raw bytes.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << "{foundation " << (s.foundation ? "shown" : "hidden") << ", model "
      << (s.model ? "shown" : "hidden") << ", title " << (s.title ? "shown" : "hidden") << "}";
}
// The three looks a building goes through in order. Waiting hides every part, deployment shows the
// foundation and the title, and completion swaps the foundation for the model while the title
// stays.
constexpr Seen kWaiting{};
constexpr Seen kDeployed{.foundation = true, .model = false, .title = true};
constexpr Seen kBuilt{.foundation = false, .model = true, .title = true};

// The home scene "Home" in a game world with its own assets; `Load` builds it (again: a
// restart, with the store kept).
class Home {
 public:
  // Writes the scene file and registers it but loads nothing, so a test can fill the store, or
  // rewrite the file, between construction and Load. Values set in the store after Load would come
  // too late for what the buildings restore at start.
  explicit Home(HomeSpec spec = {}) : world(assets.dir) {
    assets.Write("Scenes/Home.json", HomeScene(spec));
    world.engine().SetBuildList({{.name = "Home", .file = "Scenes/Home", .build = {}}});
  }

  // Loads the scene and runs its first frame.
  void Load() {
    world.Load("Home");
    world.Step();
  }

  // Looks the building up by name at each call instead of keeping a pointer, so after a second
  // Load it gives the building of the new scene. `k` is the place in the spec, not the
  // buildingIndex, and it must exist there: the results are dereferenced unchecked.
  Building& operator[](std::size_t k) {
    return *world.engine().FindNode("Building" + std::to_string(k))->GetComponent<Building>();
  }
  SceneNode& Part(std::size_t k, const char* name) { return *operator[](k).Node().FindChild(name); }
  Seen Sight(std::size_t k) {
    return {Part(k, "Foundation").ActiveSelf(), Part(k, "Model").ActiveSelf(),
            Part(k, "Title").ActiveSelf()};
  }
  // The texts of the slots of building k, in order.
  std::vector<std::string> SlotTexts(std::size_t k) {
    // Reads the labels on the slot nodes themselves rather than the building's counts, so a count
    // that changed without its slot being refreshed shows up as a difference.
    std::vector<std::string> out;
    for (const auto& slot : Part(k, "Slots").Children())
      out.push_back(slot->FindChild("Count")->GetComponent<TextLabel>()->text);
    return out;
  }
  // The icon paths of the slots of building k, in order.
  std::vector<std::string> SlotIcons(std::size_t k) {
    std::vector<std::string> out;
    for (const auto& slot : Part(k, "Slots").Children())
      out.push_back(slot->FindChild("Icon")->GetComponent<UiImage>()->sprite.Path());
    return out;
  }
  // What the HUD count label of type number i shows.
  std::string Hud(int i) {
    return world.engine().FindNode("Count" + std::to_string(i))->GetComponent<TextLabel>()->text;
  }
  // The live quantity in the inventory, as opposed to the stored "Item" + number. The type must
  // have an inventory entry, because the result of Find is dereferenced; STONE, for one, has none.
  int Owned(RessourceType type) { return PlayerInventory::Instance()->Find(type)->quantity; }
  // Delivery attempts on building k; the results in order.
  std::vector<bool> Deliver(std::size_t k, int attempts) {
    // Goes on after a refused attempt, so the result has exactly `attempts` entries and shows
    // where the refusals begin. No frame runs between the attempts.
    std::vector<bool> out;
    for (int i = 0; i < attempts; ++i) out.push_back(operator[](k).AddRessource());
    return out;
  }
  SettingsStore& store() { return world.store(); }
  // Counts over the whole life of the world, not since the last call: a test that expects 1 after
  // Load and 1 again at its end proves that nothing in between logged an error.
  int Errors() const { return world.log.CountLevel(LogLevel::Error); }

  // Must stay declared before `world`: members are built in this order, and the world's
  // constructor takes the folder of the assets. Destruction runs the other way round, so the
  // folder outlives the world that reads from it.
  HomeAssets assets;
  GameWorld world;
};

TEST(Building, SlotsShowEachRequirementWithItsIconAndTheTitleItsName) {
  HomeSpec spec;
  // The third number is the count authored in the scene. STONE is accepted here although the
  // inventory has no entry for it, because it is not the first requirement, the one that
  // deliveries draw on.
  spec.buildings[0].needs = {
      {Quoted("BRICK"), 50, 4}, {Quoted("IRON"), 10, 2}, {Quoted("STONE"), 7, 0}};
  Home home(spec);
  // The stored count belongs to the first requirement and replaces its authored 4, giving "12/50".
  // The others keep the scene's values, "2/10" and "0/7".
  home.store().Set("BuildingQuantity0", 12);
  home.Load();
  EXPECT_EQ(home.SlotTexts(0), (std::vector<std::string>{"12/50", "2/10", "0/7"}));
  EXPECT_EQ(home.SlotIcons(0),
            (std::vector<std::string>{"Sprites/Brick", "Sprites/Iron", "Sprites/Stone"}));
  EXPECT_EQ(home[0].slotUIs.size(), 3u);
  EXPECT_EQ(home.Part(0, "Title").GetComponent<TextLabel>()->text, "Name0");
  EXPECT_EQ(home.Sight(0), kDeployed);
  EXPECT_EQ(home.Sight(1), kWaiting);
  EXPECT_EQ(home.Errors(), 0);
}

// Three bricks build building 0: each delivery takes one from the inventory and counts it,
// the third builds it and deploys building 1, and later attempts take nothing.
TEST(Building, DeliveriesBuildItAndDeployTheNextThenStop) {
  Home home;
  // "Item" + type number is the inventory's key, and BRICK is 1. Five bricks against a need of
  // three leave two over, so the refusals further down cannot come from an empty inventory.
  home.store().Set("Item1", 5);
  home.Load();
  EXPECT_EQ(home.Deliver(0, 2), (std::vector<bool>{true, true}));
  EXPECT_EQ(home.SlotTexts(0), (std::vector<std::string>{"2/3"}));
  EXPECT_EQ(home.Hud(1), "3");
  EXPECT_FALSE(home[0].isBuild);
  EXPECT_EQ(home.Sight(0), kDeployed);

  // The third unit makes the count equal the need, 3 of 3. Completion, the swap to the model, the
  // particle effect and the deployment of building 1 all happen inside this call, before another
  // frame runs.
  EXPECT_TRUE(home[0].AddRessource());
  EXPECT_TRUE(home[0].isBuild);
  EXPECT_EQ(home.Sight(0), kBuilt);
  EXPECT_EQ(home.Sight(1), kDeployed);
  EXPECT_EQ(home.Sight(2), kWaiting);
  EXPECT_EQ(home.Part(0, "Poof").GetComponent<ParticleEffect>()->PlayCount(), 1);

  EXPECT_EQ(home.Deliver(0, 3), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(home.Owned(RessourceManager::BRICK), 2);
  EXPECT_EQ(home.Hud(1), "2");
  EXPECT_EQ(home.SlotTexts(0), (std::vector<std::string>{"3/3"}));

  // The fallback of -1 tells a missing key from a stored 0. Building 1 has been deployed but has
  // received nothing, so it has a deploy key and neither a quantity nor a built key.
  EXPECT_EQ(home.store().Get("Item1", -1), 2);
  EXPECT_EQ(home.store().Get("BuildingQuantity0", -1), 3);
  EXPECT_EQ(home.store().Get("Building0", -1), 1);
  EXPECT_EQ(home.store().Get("BuildingDeploy1", -1), 1);
  EXPECT_FALSE(home.store().HasKey("Building1"));
  EXPECT_FALSE(home.store().HasKey("BuildingQuantity1"));
  EXPECT_FALSE(home.store().HasKey("BuildingDeploy2"));
  EXPECT_EQ(home.Errors(), 0);
}

TEST(Building, TheBuiltModelBouncesTo1Point1AndBack) {
  HomeSpec spec;
  spec.buildings[0].needs = {{Quoted("BRICK"), 1}};
  Home home(spec);
  home.store().Set("Item1", 1);
  home.Load();
  ASSERT_TRUE(home[0].AddRessource());
  SceneNode& model = home.Part(0, "Model");
  // The peak falls in the middle of the animation, so the scale is sampled after each frame. The
  // 60 frames must also outlast the bounce, because the last check wants the scale back at exactly
  // one.
  float largest = 0.0f;
  for (int frame = 0; frame < 60; ++frame) {
    home.world.Step();
    largest = std::max(largest, model.LocalScale().x);
  }
  EXPECT_NEAR(largest, 1.1f, 0.001f);
  EXPECT_EQ(model.LocalScale(), Vec3::One());
}

// `taken` is what the first AddRessource returns and `built` is the state after it. They are
// separate because the call can return false and still complete the building.
struct ZeroNeedCase {
  const char* name;
  int owned;
  bool taken;
  bool built;
  const char* slot;
};
void PrintTo(const ZeroNeedCase& c, std::ostream* os) {
  *os << c.name;
}

class ZeroNeeded : public testing::TestWithParam<ZeroNeedCase> {};

// Completion needs the delivered count to equal the need exactly: with a need of 0 a first
// unit taken makes it 1 for good, while an empty inventory builds it at once.
TEST_P(ZeroNeeded, FirstAttempt) {
  const ZeroNeedCase& c = GetParam();
  HomeSpec spec;
  spec.buildings[0].needs = {{Quoted("BRICK"), 0}};
  Home home(spec);
  home.store().Set("Item1", c.owned);
  home.Load();
  EXPECT_EQ(home[0].AddRessource(), c.taken);
  EXPECT_EQ(home[0].isBuild, c.built);
  EXPECT_EQ(home.Sight(0), c.built ? kBuilt : kDeployed);
  EXPECT_EQ(home.Sight(1), c.built ? kDeployed : kWaiting);
  EXPECT_EQ(home.Owned(RessourceManager::BRICK), c.owned - (c.taken ? 1 : 0));
  EXPECT_EQ(home.SlotTexts(0), (std::vector<std::string>{c.slot}));
  // With 4 bricks the second attempt takes another one, as the building is still open at 1 of 0.
  // With none, the building was completed by the first attempt and refuses.
  EXPECT_EQ(home.Deliver(0, 1), (std::vector<bool>{c.owned > 1}));
  EXPECT_EQ(home[0].isBuild, c.built);
}

// The last argument names the cases after their `name` field, which therefore may hold only
// letters, digits and underscores and must be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Building, ZeroNeeded,
                         testing::Values(ZeroNeedCase{"InventoryHoldsIt", 4, true, false, "1/0"},
                                         ZeroNeedCase{"EmptyInventory", 0, false, true, "0/0"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Building, AStoredCountAboveTheNeedNeverCompletesAndKeepsTaking) {
  Home home;
  home.store().Set("BuildingQuantity0", 7);
  home.store().Set("Item1", 3);
  home.Load();
  EXPECT_EQ(home.SlotTexts(0), (std::vector<std::string>{"7/3"}));
  // Three bricks raise the count from 7 to 10, each moving it further from the need of 3. The
  // fourth attempt fails because the inventory is empty, not because the building is finished.
  EXPECT_EQ(home.Deliver(0, 4), (std::vector<bool>{true, true, true, false}));
  EXPECT_FALSE(home[0].isBuild);
  EXPECT_EQ(home.SlotTexts(0), (std::vector<std::string>{"10/3"}));
  EXPECT_EQ(home.store().Get("BuildingQuantity0"), 10);
  EXPECT_EQ(home.Sight(1), kWaiting);
}

TEST(Building, OnlyTheFirstRequirementTakesDeliveries) {
  HomeSpec spec;
  // The iron starts at 1 of 4 and nine units are in the inventory, yet two broken bricks complete
  // the building: the second requirement neither takes a unit nor holds back completion.
  spec.buildings[0].needs = {{Quoted("BROKEN_BRICK"), 2}, {Quoted("IRON"), 4, 1}};
  Home home(spec);
  home.store().Set("Item0", 5);
  home.store().Set("Item4", 9);
  home.Load();
  EXPECT_EQ(home.Deliver(0, 2), (std::vector<bool>{true, true}));
  EXPECT_TRUE(home[0].isBuild);
  EXPECT_EQ(home.Owned(RessourceManager::BROKEN_BRICK), 3);
  EXPECT_EQ(home.Owned(RessourceManager::IRON), 9);
  EXPECT_EQ(home[0].ressourcesNeededs[1].actualQuantity, 1);
  EXPECT_EQ(home.SlotTexts(0), (std::vector<std::string>{"2/2", "1/4"}));
}

TEST(Building, BuildingTheLastOneDeploysNothing) {
  HomeSpec spec;
  spec.buildings = {{0}, {1}};
  spec.list = {0, 1};
  Home home(spec);
  // Six bricks are three for each building, so the fourth delivery to building 1 finds it built
  // and the inventory empty.
  home.store().Set("Item1", 6);
  home.Load();
  home.Deliver(0, 3);
  EXPECT_EQ(home.Deliver(1, 4), (std::vector<bool>{true, true, true, false}));
  EXPECT_EQ(home.Sight(1), kBuilt);
  EXPECT_EQ(home.store().Get("Building1"), 1);
  EXPECT_FALSE(home.store().HasKey("BuildingDeploy2"));
  EXPECT_EQ(home.Errors(), 0);
}

// Buildings 0 and 1 built in a first run come back built, models shown and foundations hidden,
// and building 2 deployed. Building 1 is stored both as built and as deployed: the manager's
// deployment runs before the buildings' own restoration, which hides that foundation again.
TEST(Building, ARestartRestoresTheBuiltAndDeployedBuildings) {
  HomeSpec spec;
  // A need of 4 makes building 1's restored "4/4" distinct from the default need of 3. The two
  // buildings use 3 + 4 of the 8 bricks, and the one left over is what building 2 takes after the
  // restart.
  spec.buildings[1].needs = {{Quoted("BRICK"), 4}};
  Home home(spec);
  home.store().Set("Item1", 8);
  home.Load();
  home.Deliver(0, 3);
  home.Deliver(1, 4);
  ASSERT_EQ(home.Sight(2), kDeployed);

  // The scene is read from its file again, where nothing is built, so whatever the checks below
  // see as built or deployed comes from the store.
  home.Load();
  EXPECT_EQ(home.Sight(0), kBuilt);
  EXPECT_EQ(home.Sight(1), kBuilt);
  EXPECT_EQ(home.Sight(2), kDeployed);
  EXPECT_TRUE(home[0].isBuild);
  EXPECT_TRUE(home[1].isBuild);
  EXPECT_FALSE(home[2].isBuild);
  EXPECT_EQ(home.SlotTexts(1), (std::vector<std::string>{"4/4"}));
  EXPECT_EQ(home.Owned(RessourceManager::BRICK), 1);
  EXPECT_EQ(home.Hud(1), "1");
  EXPECT_FALSE(home[1].AddRessource());
  EXPECT_TRUE(home[2].AddRessource());
  EXPECT_EQ(home.Errors(), 0);
}

struct StoredFlagCase {
  const char* name;
  int value;
  bool set;
};
void PrintTo(const StoredFlagCase& c, std::ostream* os) {
  *os << c.name;
}

class StoredFlags : public testing::TestWithParam<StoredFlagCase> {};

// "Building" + i, "BuildingDeploy" + i and "PortalIron" count only when exactly 1.
TEST_P(StoredFlags, CountOnlyWhenExactlyOne) {
  Home home;
  // One value goes under three independent keys. Building 1 is restored as built without a deploy
  // key of its own, and building 2 as deployed although building 0 is not built: restoration does
  // not check the order of the chain.
  home.store().Set("Building1", GetParam().value);
  home.store().Set("BuildingDeploy2", GetParam().value);
  home.store().Set("PortalIron", GetParam().value);
  home.Load();
  EXPECT_EQ(home[1].isBuild, GetParam().set);
  EXPECT_EQ(home.Sight(1), GetParam().set ? kBuilt : kWaiting);
  EXPECT_EQ(home.Sight(2), GetParam().set ? kDeployed : kWaiting);
  SceneNode* portal = home.world.engine().FindNode("PortalIron");
  EXPECT_EQ(portal->Tag(), GetParam().set ? "PortalIronOre" : "PortailIronLock");
  // Child 1 of the portal is Inside, whose child 1 is Lock and child 0 is Glow. Unlocking hides
  // the lock alone and changes the tag; the glow stays active in every case.
  EXPECT_EQ(portal->Child(1)->Child(1)->ActiveSelf(), !GetParam().set);
  EXPECT_TRUE(portal->Child(1)->Child(0)->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Building, StoredFlags,
                         testing::Values(StoredFlagCase{"One", 1, true},
                                         StoredFlagCase{"Zero", 0, false},
                                         StoredFlagCase{"Two", 2, false},
                                         StoredFlagCase{"MinusOne", -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Building, StoredCountsAtTheEndsOfTheIntRangeSaturate) {
  Home home;
  home.store().Set("BuildingQuantity0", INT_MAX);
  home.store().Set("BuildingQuantity1", INT_MIN);
  home.store().Set("BuildingDeploy1", 1);
  home.store().Set("Item1", INT_MAX);
  home.Load();
  // The count is already INT_MAX, so adding one leaves it there instead of overflowing, but the
  // brick is still taken and the call returns true. Building 1's count moves normally from
  // INT_MIN, and the two deliveries leave INT_MAX - 2 bricks.
  EXPECT_TRUE(home[0].AddRessource());
  EXPECT_EQ(home.SlotTexts(0), (std::vector<std::string>{"2147483647/3"}));
  EXPECT_EQ(home.store().Get("BuildingQuantity0"), INT_MAX);
  EXPECT_TRUE(home[1].AddRessource());
  EXPECT_EQ(home.store().Get("BuildingQuantity1"), INT_MIN + 1);
  EXPECT_EQ(home.store().Get("Item1"), INT_MAX - 2);
  EXPECT_FALSE(home[0].isBuild);
}

// An element whose building carries another index is left out with one error: never
// deployed (building 0 built deploys nothing), restores nothing, takes nothing and writes no
// key. Building 2 beside it keeps its place.
TEST(BuildingChain, AnElementWithAnotherIndexIsLeftOut) {
  HomeSpec spec;
  // The middle element sits at place 1 but carries index 2, the same as its neighbour. Store keys
  // are made from the index, so both would claim "Building2"; matching index against place lets
  // just the last one restore from it.
  spec.buildings = {{0}, {2}, {2}};
  Home home(spec);
  home.store().Set("Item1", 9);
  home.store().Set("Building2", 1);
  home.Load();
  EXPECT_EQ(home.world.log.Count(LogLevel::Error,
                                 "BuildingManager.buildings[1]: Building \"Name1\" has "
                                 "buildingIndex 2, not 1: it is left out of the chain"),
            1);
  EXPECT_EQ(home.Errors(), 1);
  EXPECT_FALSE(home[1].isBuild);
  EXPECT_EQ(home.Sight(1), kWaiting);
  EXPECT_TRUE(home[2].isBuild);

  home.Deliver(0, 3);
  EXPECT_TRUE(home[0].isBuild);
  EXPECT_EQ(home.Sight(1), kWaiting);
  EXPECT_EQ(home.Deliver(1, 2), (std::vector<bool>{false, false}));
  // Nine bricks less the three for building 0: the two refused attempts cost nothing.
  EXPECT_EQ(home.Owned(RessourceManager::BRICK), 6);
  EXPECT_FALSE(home.store().HasKey("BuildingDeploy1"));
  EXPECT_FALSE(home.store().HasKey("BuildingQuantity2"));
  EXPECT_FALSE(home.store().HasKey("BuildingDeploy2"));
  EXPECT_EQ(home.Errors(), 1);
}

TEST(BuildingChain, AnIndexPastTheListIsLeftOut) {
  HomeSpec spec;
  // With INT_MAX as index, working out the next index by adding one would overflow, so the element
  // has to be ruled out before such a sum is made.
  spec.buildings = {{0}, {INT_MAX}};
  spec.list = {0, 1};
  Home home(spec);
  home.store().Set("Item1", 9);
  // The stored deployment is ignored as well: building 1 stays waiting after Load and after
  // building 0 is completed.
  home.store().Set("BuildingDeploy1", 1);
  home.Load();
  EXPECT_EQ(home.world.log.CountContaining(LogLevel::Error,
                                           "BuildingManager.buildings[1]: Building \"Name1\" has "
                                           "buildingIndex 2147483647, not 1"),
            1);
  home.Deliver(0, 3);
  EXPECT_EQ(home.Sight(1), kWaiting);
  EXPECT_FALSE(home[1].AddRessource());
  EXPECT_EQ(home.Errors(), 1);
}

TEST(BuildingChain, ABuildingMissingFromTheListIsLeftOut) {
  HomeSpec spec;
  spec.list = {0, 1};
  Home home(spec);
  home.store().Set("Item1", 9);
  home.store().Set("Building2", 1);
  home.Load();
  EXPECT_EQ(home.world.log.Count(LogLevel::Error,
                                 "Building \"Name2\" with buildingIndex 2 is not in "
                                 "BuildingManager.buildings: it is left out of the chain"),
            1);
  EXPECT_FALSE(home[2].isBuild);
  EXPECT_FALSE(home[2].AddRessource());
  // A delivery to a building outside the chain is refused silently, while a direct deployment logs
  // an error. That makes the total 2: one from Load and one from this call.
  home[2].DeployBuilding();
  EXPECT_EQ(home.Sight(2), kWaiting);
  EXPECT_FALSE(home.store().HasKey("BuildingDeploy2"));
  EXPECT_EQ(home.Errors(), 2) << "the refused deployment says why";
}

// The neighbour of an index is deployed only when the list has it and it carries its index.
TEST(BuildingChain, EnableNextBuildingOutsideTheListDoesNothing) {
  HomeSpec spec;
  spec.buildings = {{0}, {1}};
  spec.list = {0, 1};
  Home home(spec);
  home.Load();
  // The argument is the index before the one to deploy. 1 and 2 lead past the end of the list, -2
  // leads to -1, and the two extremes probe the arithmetic. -1 is not among them, since its
  // neighbour is building 0, which exists.
  for (int index : {1, 2, -2, INT_MAX, INT_MIN})
    BuildingManager::Instance()->EnableNextBuilding(index);
  EXPECT_EQ(home.Sight(1), kWaiting);
  EXPECT_EQ(home.Errors(), 0);
  BuildingManager::Instance()->EnableNextBuilding(0);
  EXPECT_EQ(home.Sight(1), kDeployed);
}

TEST(BuildingChain, ElementsWithoutABuildingAreReportedOnce) {
  Home home;
  // Replaces the file the constructor wrote, which works because the scene is not read before
  // Load. Buildings 1 and 2 thereby drop out of the list too, so the test counts its two messages
  // and not the total of errors.
  home.assets.Write("Scenes/Home.json", [] {
    std::string text = HomeScene({});
    const std::string list = R"("buildings": ["b0","b1","b2"])";
    text.replace(text.find(list), list.size(), R"("buildings": ["b0", null, "portal"])");
    return text;
  }());
  home.Load();
  EXPECT_EQ(home.world.log.Count(LogLevel::Error, "BuildingManager.buildings[1] is empty"), 1);
  EXPECT_EQ(
      home.world.log.Count(LogLevel::Error,
                           "BuildingManager.buildings[2]: node \"PortalIron\" has no Building"),
      1);
}

TEST(Building, WithoutAnInventoryEntryADeliveryTakesNothing) {
  Home home;
  home.store().Set("Item1", 4);
  home.Load();
  auto& items = PlayerInventory::Instance()->ressourceItems;
  // BRICK is the second entry, after BROKEN_BRICK. It is removed after Load because a scene whose
  // first requirement has no inventory entry would be refused at loading. From here on Owned must
  // not be asked for bricks.
  items.erase(items.begin() + 1);
  EXPECT_FALSE(home[0].AddRessource());
  EXPECT_EQ(home.world.log.Count(LogLevel::Error,
                                 "PlayerInventory.ressourceItems has no BRICK (1) entry: "
                                 "Building \"Name0\" takes nothing"),
            1);
  EXPECT_EQ(home[0].ressourcesNeededs[0].actualQuantity, 0);
  EXPECT_FALSE(home.store().HasKey("BuildingQuantity0"));
  EXPECT_EQ(home.SlotTexts(0), (std::vector<std::string>{"0/3"}));
}

// A slot template without a SlotUI leaves the building without slots (one error per
// requirement) and adds no empty entry to slotUIs; deliveries still count and build.
TEST(Building, ASlotTemplateWithoutItsScriptLeavesNoSlotBehind) {
  HomeSpec spec;
  spec.buildings[0].slotTemplate = "Prefabs/NoSlot";
  spec.buildings[0].needs = {{Quoted("BRICK"), 2}, {Quoted("IRON"), 5}};
  Home home(spec);
  home.store().Set("Item1", 2);
  home.Load();
  EXPECT_EQ(home.world.log.CountContaining(LogLevel::Error, "has no SlotUI on its root"), 2);
  // The count lives in the requirement and not in the slot, so both deliveries count and complete
  // the building. Each one reports the slot it could not refresh, hence two messages below.
  EXPECT_EQ(home.Deliver(0, 2), (std::vector<bool>{true, true}));
  EXPECT_TRUE(home[0].isBuild);
  EXPECT_TRUE(home[0].slotUIs.empty());
  EXPECT_EQ(home.world.log.Count(LogLevel::Error, "Building \"Name0\" has no slot for BRICK (1)"),
            2);
}

// `needs` and `type` carry raw JSON: Quoted gives a name, a bare "13" a number. The same field can
// thus be tried in both spellings.
struct RefusedCase {
  const char* name;
  std::vector<Need> needs;
  std::string type;
  const char* error;  // after "<file>: /nodes/2/components/0/fields/"
};
void PrintTo(const RefusedCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusedBuildings : public testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedBuildings, FailTheLoadNamingTheFieldAndKeepTheScene) {
  HomeSpec spec;
  spec.buildings = {{.index = 0, .needs = GetParam().needs, .type = GetParam().type}};
  spec.list = {0};
  Home home(spec);
  // Stands for the scene that was there before. After the failed load it must still exist and no
  // Building0 may have appeared, which shows that a refused scene is neither swapped in nor left
  // half built.
  home.world.engine().CreateNode("survivor");
  home.world.engine().LoadScene("Home");
  EXPECT_EQ(home.world.engine().LastLoadError(), (home.assets.dir / "Scenes/Home.json").string() +
                                                     ": /nodes/2/components/0/fields/" +
                                                     GetParam().error);
  EXPECT_EQ(home.Errors(), 1);
  EXPECT_NE(home.world.engine().FindNode("survivor"), nullptr);
  EXPECT_EQ(home.world.engine().FindNode("Building0"), nullptr);
}

// A case must pass the other checks to reach its own. TypeTwice therefore starts with BRICK, which
// the inventory holds, and its error points at the later of the two iron entries, 2, while naming
// the earlier one, 1. Type number 13 is still declared and fails for lack of an inventory entry;
// 14 is not declared at all.
INSTANTIATE_TEST_SUITE_P(
    Building, RefusedBuildings,
    testing::Values(
        RefusedCase{"NoRequirement",
                    {},
                    Quoted("CASTLE"),
                    "ressourcesNeededs: a building needs at least one requirement"},
        RefusedCase{"FirstRequirementNotInTheInventory",
                    {{Quoted("STONE")}, {Quoted("BRICK")}},
                    Quoted("CASTLE"),
                    "ressourcesNeededs/0/idRessource: the first requirement takes deliveries "
                    "from the inventory, which holds no STONE (2)"},
        RefusedCase{"FirstRequirementByNumber",
                    {{"13"}},
                    Quoted("CASTLE"),
                    "ressourcesNeededs/0/idRessource: the first requirement takes deliveries "
                    "from the inventory, which holds no MEAT (13)"},
        RefusedCase{"TypeTwice",
                    {{Quoted("BRICK")}, {Quoted("IRON")}, {Quoted("IRON")}},
                    Quoted("CASTLE"),
                    "ressourcesNeededs/2/idRessource: requirement 1 has the type IRON (4) "
                    "already: each requirement keys its own slot"},
        RefusedCase{"UndeclaredRessourceType",
                    {{Quoted("BRICK")}, {"14"}},
                    Quoted("CASTLE"),
                    "ressourcesNeededs/1/idRessource: 14 is not a value of "
                    "RessourceManager::RessourceType"},
        RefusedCase{"NegativeRessourceType",
                    {{"-1"}},
                    Quoted("CASTLE"),
                    "ressourcesNeededs/0/idRessource: -1 is not a value of "
                    "RessourceManager::RessourceType"},
        RefusedCase{"UndeclaredBuildingType",
                    {{Quoted("BRICK")}},
                    "4",
                    "buildingType: 4 is not a value of Building::BuildingType"},
        RefusedCase{"UnknownBuildingTypeName",
                    {{Quoted("BRICK")}},
                    Quoted("TOWER"),
                    "buildingType: unknown Building::BuildingType value \"TOWER\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Building, EveryBuildingTypeReadsByNameAndNumber) {
  HomeSpec spec;
  // Two types are given by name and two by number, so together the four buildings cover both
  // spellings and the four values compared below.
  spec.buildings = {{.index = 0, .type = Quoted("FORGE")},
                    {.index = 1, .type = Quoted("IRON_WORKSHOP")},
                    {.index = 2, .type = "1"},
                    {.index = 3, .type = "0"}};
  spec.list = {0, 1, 2, 3};
  Home home(spec);
  home.Load();
  EXPECT_EQ(home[0].buildingType, Building::FORGE);
  EXPECT_EQ(home[1].buildingType, Building::IRON_WORKSHOP);
  EXPECT_EQ(home[2].buildingType, Building::BRICK_WORKSHOP);
  EXPECT_EQ(home[3].buildingType, Building::CASTLE);
}

}  // namespace
