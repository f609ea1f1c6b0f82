/*
 * Records what a script asks of an agent as a destination and flags, without planning a path here.
 * crowdIndex_ decides how the rest behaves: while it is negative, position writes pass unchanged
 * and there is nothing to take out of the crowd. Disabling clears both the request and the
 * placement.
 */
#include "platform/nav/nav_agent.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/nav/nav_registry_internal.h"
#include "platform/nav/navigation_module.h"
#include "platform/scene/engine.h"
#include "platform/scene/scene_node.h"

namespace {
NavigationModule* ModuleOf(const NavAgent& agent) {
  return agent.Node().GetEngine().Module<NavigationModule>();
}
}  // namespace

void NavAgent::OnAttached() {
  if (NavRegistry* registry = NavRegistry::Of(Node().GetEngine())) registry->Add(*this);
  WantPositionFilter();
}

bool NavAgent::SetDestination(Vec3 target) {
  if (!IsActiveAndEnabled()) return false;
  if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) {
    Log::Error("NavAgent on \"" + Node().Name() + "\": destination is not finite; ignored");
    return false;
  }
  // The same destination again (a script that re-sets it every frame) keeps the current path.
  if (hasDestination_ && target == destination_) return true;
  // velocity_ stays as it is, unlike in ResetPath, so a new destination does not itself stop a
  // moving agent.
  destination_ = target;
  hasDestination_ = true;
  destinationChanged_ = true;
  arrived_ = false;
  stalled_ = false;
  return true;
}

void NavAgent::ResetPath() {
  hasDestination_ = false;
  // Dropping a destination counts as a change too, so this flag alone does not mean that there is
  // one.
  destinationChanged_ = true;
  arrived_ = false;
  stalled_ = false;
  velocity_ = {};
}

void NavAgent::OnEnabledChanged() {
  if (Enabled()) return;
  ResetPath();
  Unplace();
}

void NavAgent::Unplace() {
  velocity_ = {};
  if (crowdIndex_ < 0) return;
  if (NavigationModule* nav = ModuleOf(*this)) nav->RemoveFromCrowd(*this);
  // Cleared even when the engine has no navigation module, so IsOnNavMesh() turns false and a
  // second call returns early.
  crowdIndex_ = -1;
}

// Edits `to` in place: restoring `from` cancels a write, and an unplaced or inactive agent leaves
// it untouched, even when not finite.
void NavAgent::FilterPositionWrite(Vec3 from, Vec3& to) {
  if (crowdIndex_ < 0 || !IsActiveAndEnabled()) return;
  if (!std::isfinite(to.x) || !std::isfinite(to.y) || !std::isfinite(to.z)) {
    Log::Error("NavAgent on \"" + Node().Name() + "\": position is not finite; kept where it was");
    to = from;
    return;
  }
  if (NavigationModule* nav = ModuleOf(*this)) nav->SlideAgent(*this, to);
}

void NavAgent::DescribeFields(FieldTableBuilder<NavAgent>& b) {
  b.Field("speed", &NavAgent::speed)
      .Field("acceleration", &NavAgent::acceleration)
      .Field("angularSpeed", &NavAgent::angularSpeed)
      .Field("stoppingDistance", &NavAgent::stoppingDistance)
      .Field("radius", &NavAgent::radius)
      .Field("height", &NavAgent::height);
}
