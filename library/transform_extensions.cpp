/*
 * Changes one axis of a node's transform, resets the transform, or walks down the node's children.
 * The single-axis setters all go through SetAxis and differ only in the axis number and the getter
 * and setter they pass. That pair must name the same space: a world getter with a local setter
 * would shift the two untouched axes under a moved parent.
 */
#include "library/transform_extensions.h"

#include <string>

#include "platform/core/log.h"
#include "platform/scene/scene_node.h"

namespace {
// Reads a vector, replaces component `axis` (0 x, 1 y, 2 z) and writes it back.
template <class Get, class Set>
void SetAxis(SceneNode& n, int axis, float value, Get get, Set set) {
  // With (1, 2, 3), axis 1 and value 9, the vector written back is (1, 9, 3).
  Vec3 v = (n.*get)();
  (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value;
  (n.*set)(v);
}
}  // namespace

void TransformExtensions::setPosX(SceneNode& t, float x) {
  SetAxis(t, 0, x, &SceneNode::Position, &SceneNode::SetPosition);
}
void TransformExtensions::setPosY(SceneNode& t, float y) {
  SetAxis(t, 1, y, &SceneNode::Position, &SceneNode::SetPosition);
}
void TransformExtensions::setPosZ(SceneNode& t, float z) {
  SetAxis(t, 2, z, &SceneNode::Position, &SceneNode::SetPosition);
}
void TransformExtensions::setPosLocX(SceneNode& t, float x) {
  SetAxis(t, 0, x, &SceneNode::LocalPosition, &SceneNode::SetLocalPosition);
}
void TransformExtensions::setPosLocY(SceneNode& t, float y) {
  SetAxis(t, 1, y, &SceneNode::LocalPosition, &SceneNode::SetLocalPosition);
}
void TransformExtensions::setPosLocZ(SceneNode& t, float z) {
  SetAxis(t, 2, z, &SceneNode::LocalPosition, &SceneNode::SetLocalPosition);
}
// Several Euler triples describe one rotation, so the two kept angles may differ from those set
// earlier.
void TransformExtensions::setRotX(SceneNode& t, float x) {
  SetAxis(t, 0, x, &SceneNode::EulerAngles, &SceneNode::SetEulerAngles);
}
void TransformExtensions::setRotY(SceneNode& t, float y) {
  SetAxis(t, 1, y, &SceneNode::EulerAngles, &SceneNode::SetEulerAngles);
}
void TransformExtensions::setRotZ(SceneNode& t, float z) {
  SetAxis(t, 2, z, &SceneNode::EulerAngles, &SceneNode::SetEulerAngles);
}
void TransformExtensions::setRotLocX(SceneNode& t, float x) {
  SetAxis(t, 0, x, &SceneNode::LocalEulerAngles, &SceneNode::SetLocalEulerAngles);
}
void TransformExtensions::setRotLocY(SceneNode& t, float y) {
  SetAxis(t, 1, y, &SceneNode::LocalEulerAngles, &SceneNode::SetLocalEulerAngles);
}
void TransformExtensions::setRotLocZ(SceneNode& t, float z) {
  SetAxis(t, 2, z, &SceneNode::LocalEulerAngles, &SceneNode::SetLocalEulerAngles);
}
void TransformExtensions::setScaleX(SceneNode& t, float x) {
  SetAxis(t, 0, x, &SceneNode::LocalScale, &SceneNode::SetLocalScale);
}
void TransformExtensions::setScaleY(SceneNode& t, float y) {
  SetAxis(t, 1, y, &SceneNode::LocalScale, &SceneNode::SetLocalScale);
}
void TransformExtensions::setScaleZ(SceneNode& t, float z) {
  SetAxis(t, 2, z, &SceneNode::LocalScale, &SceneNode::SetLocalScale);
}

void TransformExtensions::ResetTransformation(SceneNode& trans) {
  // The position is the world one: under a parent at (5, 0, 0) the node goes to the world origin,
  // not to its parent.
  trans.SetPosition(Vec3::Zero());
  trans.SetLocalRotation(Quat::Identity());
  trans.SetLocalScale(Vec3::One());
}

SceneNode* TransformExtensions::GetChild(SceneNode& trans, std::span<const int> childrenIndex) {
  SceneNode* node = &trans;
  for (int index : childrenIndex) {
    // The sign is tested before the cast, because -1 would turn into a huge unsigned index.
    SceneNode* child = index >= 0 ? node->Child(static_cast<std::size_t>(index)) : nullptr;
    if (!child) {
      // Names the node where the step failed, which may lie below trans.
      Log::Error("GetChild: \"" + node->Name() + "\" has no child " + std::to_string(index));
      return nullptr;
    }
    node = child;
  }
  // The path {2, 0} ends at the first child of trans's third child.
  return node;
}
