/*
 * Wires the registry, mesh updater, query and crowd of one engine together and passes calls on to
 * them. A navigation step updates the mesh from the registered components, within the per-step
 * tile limit, and then steps the crowd, telling it whether the mesh changed. UpdateMesh does the
 * mesh part alone, without a limit.
 */
#include "platform/nav/navigation_module.h"

#include <algorithm>

#include "platform/nav/nav_crowd_internal.h"
#include "platform/nav/nav_mesh_query_internal.h"
#include "platform/nav/nav_mesh_updater_internal.h"
#include "platform/nav/nav_registry_internal.h"
#include "platform/scene/engine.h"

namespace {
// The settings within what the mesh and the crowd can hold.
NavMeshSettings WithinLimits(NavMeshSettings s) {
  // A maxTiles of 0 becomes 1, and 20000 becomes 16384.
  s.maxTiles = std::clamp(s.maxTiles, 1, 1 << 14);
  s.maxAgents = std::max(s.maxAgents, 1);
  s.tileCells = std::max(s.tileCells, 8);
  return s;
}
}  // namespace

// Members are built in the order the class declares them. The query is handed the mesh, and the
// crowd both, so settings_, mesh_, query_ and crowd_ must stay declared in that order.
NavigationModule::NavigationModule(NavMeshSettings settings)
    : settings_(WithinLimits(settings)),
      registry_(std::make_unique<NavRegistry>()),
      mesh_(std::make_unique<NavMeshUpdater>(settings_)),
      query_(std::make_unique<NavMeshQuery>(*mesh_, settings_)),
      crowd_(std::make_unique<NavCrowd>(*mesh_, *query_, settings_)) {}

NavigationModule::~NavigationModule() = default;

NavigationModule& NavigationModule::Install(Engine& engine, NavMeshSettings settings) {
  // An existing module keeps its own settings; `settings` is then ignored.
  if (auto* m = engine.Module<NavigationModule>()) return *m;
  NavigationModule& m = engine.AddModule(std::make_unique<NavigationModule>(settings));
  m.registry_->AddFromScene(engine);
  return m;
}

NavigationModule* NavigationModule::Current() {
  Engine* e = Engine::Current();
  return e ? e->Module<NavigationModule>() : nullptr;
}

void NavigationModule::OnNavigationStep(float dt) {
  const bool meshChanged = mesh_->Update(*registry_, settings_.maxTilesPerStep);
  crowd_->Step(dt, *registry_, meshChanged);
}

void NavigationModule::UpdateMesh() {
  // No crowd step follows here to be told of the change, so the replanning is asked for directly.
  if (mesh_->Update(*registry_, 0)) NavCrowd::Replan(*registry_);
}

bool NavigationModule::HasMesh() const {
  return mesh_->HasTiles();
}

std::optional<Vec3> NavigationModule::SamplePosition(Vec3 p, float maxDistance) const {
  dtPolyRef ref = 0;
  float out[3];
  if (!query_->Nearest(p, maxDistance, ref, out)) return std::nullopt;
  return ToVec3(out);
}

NavPath NavigationModule::FindPath(Vec3 from, Vec3 to) const {
  return query_->FindPath(from, to);
}

const NavBuildStats& NavigationModule::Stats() const {
  return mesh_->Stats();
}

const NavMeshSettings& NavigationModule::Settings() const {
  return settings_;
}

void NavigationModule::RemoveFromCrowd(NavAgent& agent) {
  crowd_->Remove(agent);
}

void NavigationModule::SlideAgent(NavAgent& agent, Vec3& to) {
  crowd_->Slide(agent, to);
}
