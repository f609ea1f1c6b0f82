/*
 * Holds the state changes of a component and its requests for optional callbacks, recorded as
 * flags on its node or as an entry in the engine's list.
 */
#include "platform/scene/component.h"

#include "platform/scene/engine.h"
#include "platform/scene/scene_node.h"

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Runs after the flag is stored, so the hook sees the new value.
  OnEnabledChanged();
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && !removed_ && node_->ActiveInHierarchy();
}

bool Component::MarkedForRemoval() const {
  return removed_ || node_->MarkedForRemoval();
}

void Component::WantPositionFilter() {
  if (filtersPosition_) return;
  filtersPosition_ = true;
  node_->hasPositionFilters_ = true;
}

void Component::WantPoseChanges() {
  if (listensToPose_) return;
  listensToPose_ = true;
  node_->hasPoseListeners_ = true;
}

void Component::WantAfterPhysics() {
  // A second entry would get OnAfterPhysics called twice a frame.
  if (runsAfterPhysics_) return;
  runsAfterPhysics_ = true;
  node_->GetEngine().afterPhysics_.emplace_back(this);
}
