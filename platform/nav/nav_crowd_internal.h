#pragma once
// Internal: the agents on the navigation mesh. Each navigation step, after the mesh update:
//  1. agents that went away, were disabled or whose node went inactive leave the crowd;
//  2. every enabled agent on an active node that is not placed (new, off the mesh, moved by
//     something other than a position write) snaps to the nearest mesh point within the snap
//     distance, and plans its path again when its destination or the mesh changed;
//  3. the crowd moves the agents along their paths, avoiding each other; agents standing still
//     (no destination, arrived, waiting at the end of a path that cannot reach it) are put back
//     where they stood, so the crowd never pushes them;
//  4. each agent's velocity, position (on the surface's own height) and turn go to its node.
// Between steps, a direct position write to a placed agent's node slides along the mesh.

#include <DetourCrowd.h>

#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/vec3.h"
#include "platform/nav/nav_mesh_settings.h"

class NavAgent;
class NavMeshQuery;
class NavMeshUpdater;
class NavRegistry;

class NavCrowd {
 public:
  NavCrowd(const NavMeshUpdater& mesh, const NavMeshQuery& query, const NavMeshSettings& s);
  ~NavCrowd();
  NavCrowd(const NavCrowd&) = delete;
  NavCrowd& operator=(const NavCrowd&) = delete;

  // Moves the agents of `registry` by `dt`; `meshChanged`: the mesh changed in this step, so
  // every agent with a destination plans its path again.
  void Step(float dt, NavRegistry& registry, bool meshChanged);
  // Every agent of `registry` with a destination plans its path again at the next step.
  static void Replan(NavRegistry& registry);
  // Takes a placed agent out of the crowd (it is placed again at a later step).
  void Remove(NavAgent& agent);
  // Slides the placed agent's position along the mesh towards `to`, which becomes the slid
  // position.
  void Slide(NavAgent& agent, Vec3& to);

 private:
  // Step 1: agents that went away, were disabled or went inactive leave the crowd.
  void DropLeftAgents();
  // Step 2 for one agent: places it when needed and brings its parameters and target up to
  // date; false when it stays unplaced.
  bool Prepare(NavAgent& a, bool meshChanged);
  // Places the agent at the nearest mesh point within the snap distance; false when none.
  bool Place(NavAgent& a);
  dtCrowdAgentParams ParamsOf(const NavAgent& a) const;
  // Plans the path to the agent's destination (or stops it when it has none or is there).
  void Retarget(NavAgent& a);
  // Step 4 for one agent.
  void Finish(NavAgent& a, float dt);
  // Agents that stand still: no destination, arrived, stalled or with a destination off the mesh.
  static bool Still(const NavAgent& a);

  const NavMeshUpdater& mesh_;
  const NavMeshQuery& query_;
  NavMeshSettings s_;
  dtCrowd* crowd_ = nullptr;
  std::vector<Ref<NavAgent>> slots_;  // the agent of each crowd index
  bool warnedAgents_ = false;
};
