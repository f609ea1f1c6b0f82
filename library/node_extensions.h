#pragma once
// Child lookup on a node and copies of an attached component onto another node.

#include <span>

class Component;
class SceneNode;

class NodeExtensions {
 public:
  NodeExtensions() = delete;

  // The child at `childIndex`; nullptr (with an error) when there is none.
  static SceneNode* GetChild(SceneNode& GO, int childIndex);
  // TransformExtensions::GetChild on the node.
  static SceneNode* GetChild(SceneNode& GO, std::span<const int> childrenIndex);

  // Attaches to `destination` a new component of the exact class of `component`, then copies the
  // fields its class table marks for serialisation (inherited tables included); the others keep
  // the new component's defaults. References are copied as they are, so both components then
  // name the same objects. Returns the new component, or nullptr (with an error) when the class
  // cannot be created.
  static Component* CopyComponent(SceneNode& destination, const Component& component);
};
