/*
 * Drives a Detour crowd from the scene's agents and writes the result back to their nodes. Step
 * drops the agents that left, lets Prepare place and retarget the others, updates the crowd once
 * and has Finish copy position, velocity and turn out. slots_ leads from a crowd index to its
 * agent and crowdIndex_ leads back, so the two have to change together. placedPosition_ remembers
 * where navigation last put a node, which is how Prepare notices a move made elsewhere.
 */
#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/log.h"
#include "platform/core/quat.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_crowd_internal.h"
#include "platform/nav/nav_geometry_internal.h"
#include "platform/nav/nav_mesh_query_internal.h"
#include "platform/nav/nav_mesh_updater_internal.h"
#include "platform/nav/nav_registry_internal.h"
#include "platform/scene/scene_node.h"

namespace {
// An agent closer than this to its destination has arrived, whatever its stopping distance.
constexpr float kArriveEpsilon = 0.05f;
// A node that moved farther than this since the navigation last placed it was moved directly.
constexpr float kMovedEpsilon = 1e-3f;
// Used both to set up the crowd and to clamp in ParamsOf, so no agent joins with a larger radius
// than the crowd was prepared for.
constexpr float kMaxAgentRadius = 3.0f;

float Distance2D(const float* a, const float* b) {
  const float dx = a[0] - b[0], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dz * dz);
}

// Length of the rest of the path when the agent's corners reach the end of it, else infinity.
float RemainingDistance(const dtCrowdAgent& ag) {
  // Detour hands out only the next few corners. Without the end flag more path follows them, and
  // infinity keeps Finish from taking the last known corner for the destination.
  if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END))
    return std::numeric_limits<float>::infinity();
  // Sums the legs on the ground plane: a first corner 3 units away and an end 4 units beyond it
  // give 7.
  float d = Distance2D(ag.npos, &ag.cornerVerts[0]);
  for (int i = 1; i < ag.ncorners; ++i)
    d += Distance2D(&ag.cornerVerts[(i - 1) * 3], &ag.cornerVerts[i * 3]);
  return d;
}

float Tolerance(const NavAgent& a) {
  return std::max(a.stoppingDistance, kArriveEpsilon);
}

// Clears the current, the desired and the avoidance-adjusted velocity together, so that no
// leftover speed carries into the next crowd update.
void Stop(dtCrowdAgent& ag) {
  dtVset(ag.vel, 0, 0, 0);
  dtVset(ag.dvel, 0, 0, 0);
  dtVset(ag.nvel, 0, 0, 0);
}

// Turns `node` towards the ground direction of `velocity` by at most `step` degrees.
void TurnTowards(SceneNode& node, Vec3 velocity, float step) {
  const Vec3 flat{velocity.x, 0.0f, velocity.z};
  // Too little ground movement gives no direction to face, so the node keeps its rotation. The
  // negated comparison also turns away NaN.
  if (!(flat.SqrLength() > 1e-8f)) return;
  const Quat current = node.Rotation();
  const Quat target = Quat::LookRotation(flat.Normalized());
  const float angle = Quat::Angle(current, target);
  // With 90 degrees to go and a step of 12, the blend factor is 12 / 90, about 0.13. An angle of
  // zero takes the first branch and never reaches the division.
  node.SetRotation(angle <= step ? target : Quat::Lerp(current, target, step / angle));
}
}  // namespace

NavCrowd::NavCrowd(const NavMeshUpdater& mesh, const NavMeshQuery& query, const NavMeshSettings& s)
    : mesh_(mesh), query_(query), s_(s), crowd_(dtAllocCrowd()) {
  // The crowd keeps using this mesh after init, so the updater that owns it must outlive the
  // crowd.
  crowd_->init(s_.maxAgents, kMaxAgentRadius, &mesh_.Mesh());
  slots_.resize(static_cast<std::size_t>(s_.maxAgents));
}

NavCrowd::~NavCrowd() {
  dtFreeCrowd(crowd_);
}

void NavCrowd::Step(float dt, NavRegistry& registry, bool meshChanged) {
  // Runs before the loop so that slots of departed agents are free again when Prepare adds new
  // ones.
  DropLeftAgents();
  std::vector<NavAgent*> placed;
  std::vector<std::pair<NavAgent*, Vec3>> held;
  for (const auto& ref : registry.Agents()) {
    NavAgent* a = ref.Get();
    if (!Prepare(*a, meshChanged)) continue;
    placed.push_back(a);
    // Asked after Prepare, because Retarget may just have changed the flags that Still reads. The
    // position has to be saved before the crowd update can shift it.
    if (Still(*a)) held.emplace_back(a, ToVec3(crowd_->getAgent(a->crowdIndex_)->npos));
  }
  if (placed.empty()) return;

  crowd_->update(dt, nullptr);

  // Agents standing still are never pushed: they go back to where they stood.
  for (const auto& [a, pos] : held) {
    dtCrowdAgent* ag = crowd_->getEditableAgent(a->crowdIndex_);
    dtVset(ag->npos, pos.x, pos.y, pos.z);
    Stop(*ag);
  }
  for (NavAgent* a : placed) Finish(*a, dt);
}

// Only raises the flag; the planning itself happens when Prepare next calls Retarget.
void NavCrowd::Replan(NavRegistry& registry) {
  for (const auto& ref : registry.Agents())
    if (ref->hasDestination_) ref->destinationChanged_ = true;
}

void NavCrowd::DropLeftAgents() {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].Id() == 0) continue;
    NavAgent* a = slots_[i].Get();
    if (!a) {
      // The slot still has an id but its agent is gone, so there is no object to call Unplace on
      // and the crowd entry is removed by index.
      crowd_->removeAgent(static_cast<int>(i));
      slots_[i].Reset();
    } else if (!a->IsActiveAndEnabled()) {
      a->Unplace();
    }
  }
}

bool NavCrowd::Prepare(NavAgent& a, bool meshChanged) {
  if (!a.IsActiveAndEnabled()) return false;
  if (a.crowdIndex_ >= 0) {
    // Moved by something other than a position write (a parent, an unfiltered write), or dropped
    // by the crowd: placed again from where it is.
    const dtCrowdAgent* ag = crowd_->getAgent(a.crowdIndex_);
    const bool moved =
        (a.Node().Position() - a.placedPosition_).SqrLength() > kMovedEpsilon * kMovedEpsilon;
    if (!ag->active || ag->state == DT_CROWDAGENT_STATE_INVALID || moved) a.Unplace();
  }
  // Also catches an agent unplaced just above, which is therefore placed again within the same
  // step.
  if (a.crowdIndex_ < 0 && !Place(a)) return false;
  if (meshChanged && a.hasDestination_) a.destinationChanged_ = true;
  // Parameters are passed on every step, so changes to speed, radius or acceleration take effect
  // without placing the agent again.
  const dtCrowdAgentParams params = ParamsOf(a);
  crowd_->updateAgentParameters(a.crowdIndex_, &params);
  if (a.destinationChanged_) Retarget(a);
  return true;
}

bool NavCrowd::Place(NavAgent& a) {
  if (!mesh_.HasTiles()) return false;
  dtPolyRef ref = 0;
  float pos[3];
  // Placement can fail here in one step and succeed in a later one, since Prepare tries again each
  // time the agent is unplaced.
  if (!query_.Nearest(a.Node().Position(), s_.snapDistance, ref, pos)) return false;
  const dtCrowdAgentParams params = ParamsOf(a);
  const int idx = crowd_->addAgent(pos, &params);
  if (idx < 0) {
    if (!warnedAgents_)
      Log::Error("Navigation: more agents than the crowd holds; some stay unplaced");
    warnedAgents_ = true;
    return false;
  }
  slots_[static_cast<std::size_t>(idx)] = &a;
  a.crowdIndex_ = idx;
  a.placedPosition_ = ToVec3(pos);
  // The node receives exactly the value stored in placedPosition_; a difference would look like an
  // outside move at the next step.
  a.Node().SetPositionUnfiltered(a.placedPosition_);
  // A fresh crowd entry has no move target, so an existing destination is flagged for Retarget,
  // which Prepare calls right after.
  a.destinationChanged_ = a.hasDestination_;
  a.targetValid_ = false;
  return true;
}

void NavCrowd::Remove(NavAgent& agent) {
  if (agent.crowdIndex_ < 0) return;
  crowd_->removeAgent(agent.crowdIndex_);
  // Frees the slot but leaves the agent's own crowdIndex_ alone, so the caller has to clear it.
  slots_[static_cast<std::size_t>(agent.crowdIndex_)].Reset();
}

dtCrowdAgentParams NavCrowd::ParamsOf(const NavAgent& a) const {
  dtCrowdAgentParams p{};
  p.radius = std::clamp(a.radius, 0.01f, kMaxAgentRadius);
  p.height = std::max(a.height, 0.01f);
  p.maxAcceleration = std::max(a.acceleration, 0.0f);
  p.maxSpeed = std::max(a.speed, 0.0f);
  // Both ranges grow with the clamped radius: 0.5 gives a neighbour query range of 6 and a path
  // optimization range of 15.
  p.collisionQueryRange = p.radius * 12.0f;
  p.pathOptimizationRange = p.radius * 30.0f;
  p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                  DT_CROWD_OBSTACLE_AVOIDANCE;
  p.obstacleAvoidanceType = 3;
  return p;
}

void NavCrowd::Retarget(NavAgent& a) {
  // All flags are cleared first, so each early return below leaves a consistent state. With
  // targetValid_ false, Still holds the agent in place.
  a.destinationChanged_ = false;
  a.targetValid_ = false;
  a.stalled_ = false;
  a.arrived_ = false;
  if (!a.hasDestination_) {
    crowd_->resetMoveTarget(a.crowdIndex_);
    return;
  }
  dtPolyRef ref = 0;
  float target[3];
  if (!query_.Nearest(a.destination_, s_.snapDistance, ref, target)) {
    crowd_->resetMoveTarget(a.crowdIndex_);
    return;
  }
  a.targetValid_ = true;
  a.target_ = ToVec3(target);
  const dtCrowdAgent* ag = crowd_->getAgent(a.crowdIndex_);
  // An agent already within tolerance is marked as arrived without asking the crowd for a path.
  if (Distance2D(ag->npos, target) <= Tolerance(a)) {
    a.arrived_ = true;
    crowd_->resetMoveTarget(a.crowdIndex_);
    return;
  }
  crowd_->requestMoveTarget(a.crowdIndex_, ref, target);
}

bool NavCrowd::Still(const NavAgent& a) {
  return !a.hasDestination_ || a.arrived_ || a.stalled_ || !a.targetValid_;
}

void NavCrowd::Finish(NavAgent& a, float dt) {
  dtCrowdAgent* ag = crowd_->getEditableAgent(a.crowdIndex_);
  if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
    a.Unplace();
    return;
  }
  if (!Still(a) && RemainingDistance(*ag) <= Tolerance(a)) {
    // The end of the path: the destination, or the nearest point to it that can be reached.
    const float target[3] = {a.target_.x, a.target_.y, a.target_.z};
    // Tells arrival from a path that ended short of the target. With a stopping distance of 1 the
    // agent may be up to 1.05 from the target and still count as arrived; farther away it is
    // stalled.
    if (Distance2D(ag->npos, target) <= Tolerance(a) + kArriveEpsilon)
      a.arrived_ = true;
    else
      a.stalled_ = true;
    crowd_->resetMoveTarget(a.crowdIndex_);
    Stop(*ag);
  }
  // Still is asked again because the block above may just have ended the move; the velocity is
  // then zero and TurnTowards does nothing.
  a.velocity_ = Still(a) ? Vec3{} : ToVec3(ag->vel);
  query_.TrueHeight(ag->corridor.getFirstPoly(), ag->npos);
  a.placedPosition_ = ToVec3(ag->npos);
  a.Node().SetPositionUnfiltered(a.placedPosition_);
  TurnTowards(a.Node(), a.velocity_, a.angularSpeed * dt);
}

void NavCrowd::Slide(NavAgent& agent, Vec3& to) {
  dtCrowdAgent* ag = crowd_->getEditableAgent(agent.crowdIndex_);
  dtNavMeshQuery& query = query_.Detour();
  // The corridor can only be moved from a polygon that still exists; after a tile rebuild the old
  // reference may be invalid, and `to` is then left unchanged.
  if (!ag || !ag->active || !query.isValidPolyRef(ag->corridor.getFirstPoly(), &query_.Filter()))
    return;
  const float target[3] = {to.x, to.y, to.z};
  ag->corridor.movePosition(target, &query, &query_.Filter());
  float pos[3];
  // The corridor stops at mesh edges, so this may fall short of the requested point. The height is
  // corrected on a copy, leaving the corridor's own position as Detour computed it.
  dtVcopy(pos, ag->corridor.getPos());
  query_.TrueHeight(ag->corridor.getFirstPoly(), pos);
  dtVcopy(ag->npos, pos);
  to = ToVec3(pos);
  // Recording the slid position keeps Prepare from reading this write as an outside move and
  // placing the agent again.
  agent.placedPosition_ = to;
}
