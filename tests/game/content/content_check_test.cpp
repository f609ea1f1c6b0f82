// The content check: the shipped scene "Game" and every shipped template, judged by the rules the
// game's scripts rely on but do not check themselves: every tag on the node its script needs,
// zones apart and clear of the character's start, each waiting building shut off by the fence
// before it, the arrival points on the start island's navigation mesh, the buttons away from the
// joystick's half of the screen and a shape and a colour on every mesh.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/combat/ennemi.h"
#include "game/combat/soldier.h"
#include "game/construction/bridge.h"
#include "game/construction/building.h"
#include "game/construction/building_manager.h"
#include "game/resources/player_controller.h"
#include "game/resources/ressource_to_farm.h"
#include "game/resources/ressource_to_pick.h"
#include "platform/nav/nav_markers.h"
#include "platform/nav/navigation_module.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/scene/node_template.h"
#include "platform/scene/scene_builder.h"
#include "platform/ui/camera.h"
#include "platform/ui/mesh_renderer.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_layout.h"
#include "platform/ui/ui_rect.h"
#include "tests/game/support/game_world.h"

namespace {

// The zone tags: the character's contacts select their action by these.
const char* const kZoneTags[] = {"Building",        "EndZone",     "Bridge",
                                 "RessourceToPick", "PortalBrick", "PortalIronOre",
                                 "PortailIronLock"};
// Zones of one world stand at least this far apart (so that the last zone entered is the one
// stood in), and the character's capsule at a start or arrival point touches none.
constexpr float kZoneGap = 3.0f;
constexpr float kCharacterRadius = 0.4f;

bool IsZoneTag(const std::string& tag) {
  return std::find(std::begin(kZoneTags), std::end(kZoneTags), tag) != std::end(kZoneTags);
}

void Walk(SceneNode& node, const std::function<void(SceneNode&)>& visit) {
  visit(node);
  for (const auto& child : node.Children()) Walk(*child, visit);
}

// Every node of the scene, active or not.
std::vector<SceneNode*> SceneNodes(const Engine& engine) {
  std::vector<SceneNode*> out;
  for (const auto& root : engine.Roots()) Walk(*root, [&](SceneNode& n) { out.push_back(&n); });
  return out;
}

// "Scenes/Game", "Prefabs/Objects/Tree": the asset paths of the files under `folder` of the assets.
std::vector<std::string> AssetPaths(const std::filesystem::path& assets, const char* folder) {
  std::vector<std::string> out;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(assets / folder)) {
    const std::filesystem::path& file = entry.path();
    if (!entry.is_regular_file() || file.extension() != ".json") continue;
    out.push_back(std::filesystem::relative(file, assets).replace_extension().generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string PathOf(const SceneNode& node) {
  return node.Parent() ? PathOf(*node.Parent()) + "/" + node.Name() : node.Name();
}

// An axis-aligned box on the ground plane (x, z), enough for the game's unrotated zones.
struct Area {
  float minX, maxX, minZ, maxZ;
  Vec3 Centre(float y) const { return {(minX + maxX) * 0.5f, y, (minZ + maxZ) * 0.5f}; }
};

// Horizontal distance between two areas; 0 when they touch or overlap.
float Gap(const Area& a, const Area& b) {
  const float dx = std::max({0.0f, a.minX - b.maxX, b.minX - a.maxX});
  const float dz = std::max({0.0f, a.minZ - b.maxZ, b.minZ - a.maxZ});
  return std::hypot(dx, dz);
}

float Gap(const Area& a, Vec3 point) {
  return Gap(a, Area{point.x, point.x, point.z, point.z});
}

// The ground area a trigger covers (its node's pose and scale applied to the shape's bounds).
Area AreaOf(const Collider& collider) {
  Vec3 half;
  if (const auto* b = dynamic_cast<const BoxCollider*>(&collider))
    half = b->Size() * 0.5f;
  else if (const auto* s = dynamic_cast<const SphereCollider*>(&collider))
    half = Vec3(s->Radius(), s->Radius(), s->Radius());
  else if (const auto* c = dynamic_cast<const CapsuleCollider*>(&collider))
    half = Vec3(c->Radius(), c->Height() * 0.5f, c->Radius());
  Area area{1e9f, -1e9f, 1e9f, -1e9f};
  for (int corner = 0; corner < 8; ++corner) {
    const Vec3 local =
        collider.Center() + Vec3((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                                 (corner & 4) ? half.z : -half.z);
    const Vec3 p = collider.Node().TransformPoint(local);
    area.minX = std::min(area.minX, p.x);
    area.maxX = std::max(area.maxX, p.x);
    area.minZ = std::min(area.minZ, p.z);
    area.maxZ = std::max(area.maxZ, p.z);
  }
  return area;
}

struct Zone {
  std::string path;
  Area area;
  const SceneNode* world;  // home or levels
};

// The shipped game loaded, its first frame not yet run.
class ShippedGame : public ::testing::Test {
 protected:
  void SetUp() override { w.Load("Game"); }

  SceneNode& Node(const char* name) {
    SceneNode* node = w.engine().FindNode(name);
    EXPECT_NE(node, nullptr) << "no node " << name;
    if (!node) throw std::runtime_error(std::string("no node ") + name);
    return *node;
  }
  SceneNode& Home() { return Node("Home"); }
  SceneNode& Levels() { return Node("Levels"); }
  PlayerController& Player() { return *Node("Player").GetComponent<PlayerController>(); }
  Vec3 Start() { return Node("Player").Position(); }

  // Every trigger carrying a zone tag, with the world it belongs to.
  std::vector<Zone> Zones() {
    std::vector<Zone> zones;
    for (SceneNode* node : SceneNodes(w.engine())) {
      if (!IsZoneTag(node->Tag())) continue;
      for (Collider* c : node->GetComponents<Collider>()) {
        if (!c->IsTrigger()) continue;
        const SceneNode* world = node->IsChildOf(Home()) ? &Home() : &Levels();
        zones.push_back({PathOf(*node), AreaOf(*c), world});
      }
    }
    return zones;
  }

  // The zone trigger of the building whose node is `building`.
  Area ZoneOf(const SceneNode& building) {
    for (const auto& child : building.Children())
      if (child->CompareTag("Building"))
        if (const Collider* c = child->GetComponent<Collider>()) return AreaOf(*c);
    ADD_FAILURE() << "building " << building.Name() << " has no zone";
    return {};
  }

  // The points where the character may arrive on a level: where it stood at home when the trip
  // began, that is its start point and the two portals.
  std::vector<std::pair<std::string, Vec3>> ArrivalPoints() {
    return {{"the start point", Start()},
            {"PortalBrick", Node("PortalBrick").Position()},
            {"PortalIron", Node("PortalIron").Position()}};
  }

  // The level shown, home hidden, and the navigation mesh built from the level's walkable parts.
  NavigationModule& LevelMesh() {
    Home().SetActive(false);
    Levels().SetActive(true);
    NavigationModule& nav = *NavigationModule::Current();
    nav.UpdateMesh();
    EXPECT_TRUE(nav.HasMesh());
    return nav;
  }

  GameWorld w;
};

TEST(ShippedAssets, TheStartupSceneLoadsGameAndNothingComplains) {
  GameWorld w;
  w.Load("Startup");
  w.Steps(3);
  EXPECT_EQ(w.engine().SceneName(), "Game");
  w.RunFor(2.0f);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Warning), 0);
}

TEST(ShippedAssets, EveryTemplateLoadsAndBuildsWithoutAComplaint) {
  GameWorld w;
  const std::vector<std::string> templates = AssetPaths(w.engine().AssetsDir(), "Prefabs");
  EXPECT_FALSE(templates.empty());
  for (const std::string& path : templates) {
    std::string error;
    auto tpl = NodeTemplate::LoadAsset(path, error);
    ASSERT_TRUE(tpl) << error;
    SceneBuilder builder(w.engine());
    EXPECT_NE(tpl->BuildInto(builder, nullptr, error), nullptr) << path << ": " << error;
  }
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Warning), 0);
}

// What each tag in use tells the scripts that meet its node: the script on the node itself (or
// on its parent), or a trigger the node's zone is made of.
struct TagRule {
  std::function<bool(const SceneNode&)> holds;
  const char* needs;
};

bool HasTrigger(const SceneNode& node) {
  for (const Collider* c : node.GetComponents<Collider>())
    if (c->IsTrigger()) return true;
  return false;
}

template <class T>
std::function<bool(const SceneNode&)> Carries() {
  return [](const SceneNode& n) { return n.GetComponent<T>() != nullptr; };
}

template <class T>
std::function<bool(const SceneNode&)> ParentCarries() {
  return [](const SceneNode& n) { return n.Parent() && n.Parent()->GetComponent<T>(); };
}

const std::map<std::string, TagRule>& TagRules() {
  static const std::map<std::string, TagRule> rules = {
      {"Building",
       {[](const SceneNode& n) { return ParentCarries<Building>()(n) && HasTrigger(n); },
        "a trigger and a Building on its parent"}},
      {"Bridge",
       {[](const SceneNode& n) { return Carries<Bridge>()(n) && HasTrigger(n); },
        "a trigger and a Bridge"}},
      {"Ressource", {Carries<RessourceToFarm>(), "a RessourceToFarm"}},
      {"RessourceToPick", {Carries<RessourceToPick>(), "a RessourceToPick"}},
      {"Ennemi", {Carries<Ennemi>(), "an Ennemi"}},
      {"EnnemiSphere",
       {[](const SceneNode& n) { return ParentCarries<Ennemi>()(n) && HasTrigger(n); },
        "a trigger and an Ennemi on its parent"}},
      {"Soldier", {Carries<Soldier>(), "a Soldier"}},
      {"Player", {Carries<PlayerController>(), "a PlayerController"}},
      {"MainCamera", {Carries<Camera>(), "a Camera"}},
      {"EndZone", {HasTrigger, "a trigger"}},
      {"PortalBrick", {HasTrigger, "a trigger"}},
      {"PortalIronOre", {HasTrigger, "a trigger"}},
      {"PortailIronLock", {HasTrigger, "a trigger"}},
  };
  return rules;
}

void ExpectTagsKept(const std::vector<SceneNode*>& nodes, const std::string& where) {
  for (const SceneNode* node : nodes) {
    if (node->Tag().empty() || node->CompareTag("Untagged")) continue;
    auto rule = TagRules().find(node->Tag());
    if (rule == TagRules().end()) {
      ADD_FAILURE() << where << ": " << PathOf(*node) << " has the tag \"" << node->Tag()
                    << "\", which no script of the game reads";
      continue;
    }
    EXPECT_TRUE(rule->second.holds(*node)) << where << ": " << PathOf(*node) << " is tagged \""
                                           << node->Tag() << "\" but lacks " << rule->second.needs;
  }
}

TEST_F(ShippedGame, EveryTaggedNodeCarriesWhatItsTagPromises) {
  ExpectTagsKept(SceneNodes(w.engine()), "Scenes/Game");
  for (const std::string& path : AssetPaths(w.engine().AssetsDir(), "Prefabs")) {
    std::string error;
    auto tpl = NodeTemplate::LoadAsset(path, error);
    ASSERT_TRUE(tpl) << error;
    SceneBuilder builder(w.engine());
    SceneNode* root = tpl->BuildInto(builder, nullptr, error);
    ASSERT_NE(root, nullptr) << error;
    std::vector<SceneNode*> nodes;
    Walk(*root, [&](SceneNode& n) { nodes.push_back(&n); });
    ExpectTagsKept(nodes, path);
  }
}

TEST_F(ShippedGame, ZonesStandApartAndClearOfTheStartAndArrivalPoints) {
  const std::vector<Zone> zones = Zones();
  EXPECT_EQ(zones.size(), 4u + 2u + 2u + 2u);  // buildings, portals, bridges, end zones
  for (std::size_t i = 0; i < zones.size(); ++i)
    for (std::size_t j = i + 1; j < zones.size(); ++j) {
      if (zones[i].world != zones[j].world) continue;
      EXPECT_GE(Gap(zones[i].area, zones[j].area), kZoneGap)
          << zones[i].path << " and " << zones[j].path;
    }
  // The character stands at its start at home, and arrives on a level where it stood.
  for (const auto& [name, point] : ArrivalPoints())
    for (const Zone& zone : zones) {
      const bool home = zone.world == &Home();
      if (home && name != "the start point") continue;  // a portal's own zone is home's
      EXPECT_GT(Gap(zone.area, point), kCharacterRadius)
          << "the character at " << name << " touches " << zone.path;
    }
}

TEST_F(ShippedGame, EachWaitingBuildingIsShutOffByTheFenceOfTheOneBefore) {
  const auto& buildings = Node("Managers").GetComponent<BuildingManager>()->buildings;
  ASSERT_EQ(buildings.size(), 4u);
  // The character's own capsule is not in the way of its walk.
  Node("Player").GetComponent<Collider>()->SetEnabled(false);
  const Vec3 from = Start() + Vec3(0, 1, 0);
  // Where a straight walk from the start towards `zone` first meets a solid, if anywhere.
  auto firstSolid = [&](const Area& zone) -> const Collider* {
    const Vec3 to = zone.Centre(1.0f);
    RaycastHit hit;
    if (!Physics::Raycast(Ray{from, to - from}, hit, (to - from).Length(), Physics::kAllLayers,
                          /*hitTriggers=*/false))
      return nullptr;
    return hit.collider;
  };
  for (std::size_t deployed = 0; deployed < buildings.size(); ++deployed) {
    // Building `deployed` waits for deliveries: those before it are built, those after wait.
    for (std::size_t k = 0; k < buildings.size(); ++k)
      buildings[k]->GetComponent<Building>()->goFoundation->SetActive(k == deployed);
    const SceneNode& current = *buildings[deployed].Get();
    const Collider* inTheWay = firstSolid(ZoneOf(current));
    EXPECT_EQ(inTheWay, nullptr) << "the walk to the zone of " << current.Name() << " meets "
                                 << (inTheWay ? PathOf(inTheWay->Node()) : "");
    if (deployed + 1 == buildings.size()) continue;
    const SceneNode& next = *buildings[deployed + 1].Get();
    const SceneNode* fence = current.GetComponent<Building>()->goFoundation->FindChild("Fence");
    ASSERT_NE(fence, nullptr) << current.Name() << "'s foundation has no fence";
    const Collider* blocker = firstSolid(ZoneOf(next));
    ASSERT_NE(blocker, nullptr) << "nothing shuts off the zone of " << next.Name();
    EXPECT_TRUE(blocker->Node().IsChildOf(*fence))
        << "the walk to the zone of " << next.Name() << " first meets " << PathOf(blocker->Node())
        << ", not the fence of " << current.Name();
  }
}

TEST_F(ShippedGame, ArrivalPointsLieOnTheStartIslandAndOnlyFedBridgesLeadToTheArena) {
  NavigationModule& nav = LevelMesh();
  const Vec3 startIsland = Node("StartIsland").Position();
  const Vec3 arena = Node("Ennemis").Child(2)->Position();
  for (const auto& [name, point] : ArrivalPoints()) {
    const auto onMesh = nav.SamplePosition(point, 0.5f);
    ASSERT_TRUE(onMesh.has_value()) << name << " is off the level's walkable surface";
    EXPECT_LT(std::hypot(onMesh->x - point.x, onMesh->z - point.z), 0.05f) << name;
    EXPECT_TRUE(nav.FindPath(point, {startIsland.x, 0, startIsland.z}).complete) << name;
    EXPECT_FALSE(nav.FindPath(point, arena).complete) << name << " reaches the arena unfed";
  }
  for (const char* bridge : {"BridgeL", "BridgeR"}) {
    // The bridge's zone is on the start island; its soldier portal is beyond the block.
    const Vec3 zone = AreaOf(*Node(bridge).GetComponent<Collider>()).Centre(0.0f);
    EXPECT_TRUE(nav.FindPath(Start(), zone).complete) << bridge;
  }
  for (const char* portal : {"SoldierPortalL", "SoldierPortalR"})
    EXPECT_FALSE(nav.FindPath(Start(), Node(portal).Position()).complete) << portal;
  Node("BridgeL").FindChild("Blok")->SetActive(false);
  nav.UpdateMesh();
  EXPECT_TRUE(nav.FindPath(Start(), Node("SoldierPortalL").Position()).complete);
  EXPECT_TRUE(nav.FindPath(Start(), arena).complete);
}

TEST_F(ShippedGame, SpawnPointsStandOnTheStartIslandAwayFromArrivalsAndZones) {
  NavigationModule& nav = LevelMesh();
  std::vector<Zone> levelZones;
  for (const Zone& zone : Zones())
    if (zone.world == &Levels()) levelZones.push_back(zone);
  SceneNode& terrains = Node("Terrains");
  ASSERT_EQ(terrains.ChildCount(), 2u);
  for (const auto& terrain : terrains.Children())
    for (const char* set : {"SpawnPoints1", "SpawnPoints2"}) {
      const SceneNode* points = terrain->FindChild(set);
      ASSERT_NE(points, nullptr) << terrain->Name() << " has no " << set;
      EXPECT_EQ(points->ChildCount(), 6u);
      for (const auto& point : points->Children()) {
        const Vec3 p = point->Position();
        const std::string where = terrain->Name() + "/" + set + "/" + point->Name();
        EXPECT_EQ(p.z < 0, std::string(set) == "SpawnPoints1") << where << " on the wrong half";
        EXPECT_TRUE(nav.FindPath(Start(), p).complete) << where << " is off the start island";
        for (const auto& [name, arrival] : ArrivalPoints())
          EXPECT_GE((p - arrival).Length(), kZoneGap) << where << " is near " << name;
        for (const Zone& zone : levelZones)
          EXPECT_GE(Gap(zone.area, p), kZoneGap) << where << " is near " << zone.path;
      }
    }
}

TEST_F(ShippedGame, ButtonsSitInTheUpperHalfAwayFromTheJoystick) {
  const Vec2 screen{1280, 720};
  // Every node with a button, and the Next button, whatever it comes to be bound to.
  std::vector<SceneNode*> buttons = {&Node("BtnNext")};
  for (SceneNode* node : SceneNodes(w.engine()))
    if (node->GetComponent<UiButton>()) buttons.push_back(node);
  EXPECT_GE(buttons.size(), 6u);  // the four markets, the vibration toggle and Next
  for (const SceneNode* node : buttons) {
    const UiRect* rect = node->GetComponent<UiRect>();
    ASSERT_NE(rect, nullptr) << PathOf(*node);
    const ScreenRect r = ScreenRectOf(*rect, screen);
    EXPECT_LE(r.max.y, screen.y * 0.5f) << PathOf(*node) << " reaches into the joystick's half";
    EXPECT_TRUE(r.min.x >= 0 && r.max.x <= screen.x && r.min.y >= 0)
        << PathOf(*node) << " leaves the screen";
    EXPECT_GT(r.Size().x * r.Size().y, 0.0f) << PathOf(*node) << " has no area";
  }
}

// The rectangles drawn under `root` now that overlap, neither holding the other (a label's icon
// sits inside its label's subtree); the joystick's rectangle is where a finger may go down, not
// something drawn.
std::vector<std::string> Overlaps(SceneNode& root, Vec2 screen) {
  std::vector<const SceneNode*> drawn;
  Walk(root, [&](SceneNode& n) {
    if (n.ActiveInHierarchy() && n.GetComponent<UiRect>() && n.Name() != "Joystick")
      drawn.push_back(&n);
  });
  std::vector<std::string> out;
  for (std::size_t i = 0; i < drawn.size(); ++i)
    for (std::size_t j = i + 1; j < drawn.size(); ++j) {
      const SceneNode& a = *drawn[i];
      const SceneNode& b = *drawn[j];
      if (a.IsChildOf(b) || b.IsChildOf(a)) continue;
      const ScreenRect ra = ScreenRectOf(*a.GetComponent<UiRect>(), screen);
      const ScreenRect rb = ScreenRectOf(*b.GetComponent<UiRect>(), screen);
      if (ra.min.x < rb.max.x && rb.min.x < ra.max.x && ra.min.y < rb.max.y && rb.min.y < ra.max.y)
        out.push_back(PathOf(a) + " and " + PathOf(b));
    }
  return out;
}

TEST_F(ShippedGame, WhatTheHudShowsAtOnceNeverOverlaps) {
  const Vec2 screen{1280, 720};
  EXPECT_EQ(Overlaps(Node("HUD"), screen), std::vector<std::string>{});
  // Each panel the game opens, over the HUD: one market at a time (their zones stand apart), the
  // level's end with its Next button.
  const std::vector<std::vector<const char*>> shownTogether = {{"MarketBricks"},
                                                               {"MarketIronOre"},
                                                               {"MarketPortal"},
                                                               {"MarketCastle"},
                                                               {"LevelComplete", "BtnNext"}};
  for (const auto& panels : shownTogether) {
    for (const char* panel : panels) Node(panel).SetActive(true);
    EXPECT_EQ(Overlaps(Node("HUD"), screen), std::vector<std::string>{}) << "with " << panels[0];
    for (const char* panel : panels) Node(panel).SetActive(false);
  }
}

TEST_F(ShippedGame, EveryMeshHasAShapeAndAColour) {
  std::vector<SceneNode*> nodes = SceneNodes(w.engine());
  std::vector<std::unique_ptr<SceneBuilder>> builders;
  for (const std::string& path : AssetPaths(w.engine().AssetsDir(), "Prefabs")) {
    std::string error;
    auto tpl = NodeTemplate::LoadAsset(path, error);
    ASSERT_TRUE(tpl) << error;
    builders.push_back(std::make_unique<SceneBuilder>(w.engine()));
    SceneNode* root = tpl->BuildInto(*builders.back(), nullptr, error);
    ASSERT_NE(root, nullptr) << error;
    Walk(*root, [&](SceneNode& n) { nodes.push_back(&n); });
  }
  int meshes = 0;
  for (const SceneNode* node : nodes) {
    const MeshRenderer* renderer = node->GetComponent<MeshRenderer>();
    if (!renderer) continue;
    ++meshes;
    EXPECT_TRUE(renderer->mesh != PrimitiveMesh::None) << PathOf(*node) << " draws nothing";
    EXPECT_TRUE(renderer->sharedMaterial) << PathOf(*node) << " has no colour";
  }
  EXPECT_GT(meshes, 100);
}

}  // namespace
