#pragma once
// A navigation agent: moves its node along the navigation mesh towards a destination, avoids
// the other agents and turns its node to its velocity, in the navigation step of the frame.
//
// - An enabled agent on an active node is placed at the next navigation step: it snaps to the
//   nearest mesh point within 2 units; until it is placed (off the mesh, or no mesh yet) it
//   constrains nothing and moves nowhere.
// - Within `stoppingDistance` of its destination (along the path) its velocity is exactly zero.
// - A destination set on a disabled agent is ignored; disabling zeroes the velocity and drops
//   the destination.
// - A direct world-position write to the node of a placed agent slides along the mesh inside
//   the write, so the writer reads back the slid position.
// - An agent without a destination (or arrived) is never pushed by the crowd; others avoid it.
// - A destination it cannot reach takes it to the nearest reachable point, where it waits; every
//   change of the mesh plans the path again (a hidden "Blok" lets it through).

#include "platform/core/vec3.h"
#include "platform/scene/component.h"
#include "platform/scene/field_table.h"

class NavCrowd;

class NavAgent : public Component {
 public:
  float speed = 3.5f;             // top speed, units per second
  float acceleration = 8.0f;      // units per second squared
  float angularSpeed = 720.0f;    // degrees per second the node turns towards its velocity
  float stoppingDistance = 0.0f;  // stops this far from the destination
  float radius = 0.5f;            // for avoidance
  float height = 2.0f;

  // Sets the destination; ignored (false) while the agent is disabled or its node inactive.
  // The path starts at the next navigation step, once the agent is placed.
  bool SetDestination(Vec3 target);
  bool HasDestination() const { return hasDestination_; }
  Vec3 Destination() const { return destination_; }
  // Drops the destination: the agent stops where it is.
  void ResetPath();
  // Velocity of the last navigation step; exactly zero when stopped.
  Vec3 Velocity() const { return velocity_; }
  // Placed on the mesh (it follows paths and its position writes slide on the mesh).
  bool IsOnNavMesh() const { return crowdIndex_ >= 0; }
  // The agent is within stopping distance of its destination.
  bool Arrived() const { return arrived_; }

  void FilterPositionWrite(Vec3 from, Vec3& to) override;

  static void DescribeFields(FieldTableBuilder<NavAgent>& b);

 protected:
  void OnAttached() override;
  void OnEnabledChanged() override;

 private:
  friend class NavCrowd;
  void Unplace();

  Vec3 destination_;
  Vec3 velocity_;
  bool hasDestination_ = false;
  bool destinationChanged_ = false;
  bool arrived_ = false;
  bool targetValid_ = false;  // the destination lies on the mesh
  bool stalled_ = false;      // at the end of a path that cannot reach the destination
  Vec3 target_;               // the destination's point on the mesh
  int crowdIndex_ = -1;
  Vec3 placedPosition_;  // node position the module last wrote or accepted
};
