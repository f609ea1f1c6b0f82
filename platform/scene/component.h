#pragma once
// Base of everything attached to a SceneNode: data components (images, colliders, cameras)
// and scripts. A node owns its components; others refer to them through Ref<T>.

#include "platform/core/object.h"
#include "platform/core/vec3.h"

class SceneNode;
struct ClassInfo;

class Component : public Object {
 public:
  ~Component() override = default;

  // The node this component is attached to (always set while the component lives).
  SceneNode& Node() const { return *node_; }
  // The class description: name, fields, execution order.
  const ClassInfo& Class() const { return *class_; }

  // Own enabled flag. A disabled script gets no hooks; a disabled collider takes no part in
  // contacts. Components without such a meaning ignore it.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled and on a node active in the hierarchy.
  bool IsActiveAndEnabled() const;
  // Marked by RemoveComponent or by its node's removal; destroyed at the end of the frame.
  bool MarkedForRemoval() const;

  // Hook for components that keep a node from being moved somewhere (navigation agents). Only
  // called when the component asked for it with WantPositionFilter().
  virtual void FilterPositionWrite(Vec3 from, Vec3& to) {
    (void)from;
    (void)to;
  }

 protected:
  Component() = default;
  // Called when the enabled flag changes.
  virtual void OnEnabledChanged() {}
  // Called once the component is attached to its node (before any creation hook).
  virtual void OnAttached() {}
  // Asks the node to pass its position writes through FilterPositionWrite.
  void WantPositionFilter();
  // Asks the node to call OnPoseChanged after every change of its world pose (see
  // SceneNode::PoseVersion).
  void WantPoseChanges();
  // Asks the engine to call OnAfterPhysics in every frame from now on.
  void WantAfterPhysics();
  // Called right after the physics phase of every frame (whether or not it held a step), before
  // the per-frame hooks, for components that follow what the physics phase moved. In the order
  // the components asked with WantAfterPhysics(); only while IsActiveAndEnabled() (a node
  // marked for removal stays live until the sweep, as for the scripts' hooks).
  virtual void OnAfterPhysics() {}
  // Called inside a write that changed the world pose of this component's node (its own pose,
  // an ancestor's, a reparent). Keep it cheap (note the change, act later) and write no pose
  // from it. Only called after WantPoseChanges(); not once the component is marked for removal.
  virtual void OnPoseChanged() {}

 private:
  friend class SceneNode;
  friend class Engine;
  SceneNode* node_ = nullptr;
  const ClassInfo* class_ = nullptr;
  bool enabled_ = true;
  bool removed_ = false;
  bool filtersPosition_ = false;
  bool listensToPose_ = false;
  bool runsAfterPhysics_ = false;
};
