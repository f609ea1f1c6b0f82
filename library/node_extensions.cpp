/*
 * Looks up children through TransformExtensions and copies components field by field through their
 * class table.
 */
#include "library/node_extensions.h"

#include "library/transform_extensions.h"
#include "platform/scene/class_info.h"
#include "platform/scene/scene_node.h"

SceneNode* NodeExtensions::GetChild(SceneNode& GO, int childIndex) {
  // A single index is a path of one step, so both forms share one lookup.
  const int path[] = {childIndex};
  return TransformExtensions::GetChild(GO, path);
}

SceneNode* NodeExtensions::GetChild(SceneNode& GO, std::span<const int> childrenIndex) {
  return TransformExtensions::GetChild(GO, childrenIndex);
}

Component* NodeExtensions::CopyComponent(SceneNode& destination, const Component& component) {
  const ClassInfo& cls = component.Class();
  Component* copy = destination.AddComponentOfClass(cls);
  if (!copy) return nullptr;
  // The table is per class: the source's own object and the copy share its layout.
  void* to = cls.self(copy);
  // The cast only satisfies self; from serves purely as the source of each field copy.
  void* from = cls.self(const_cast<Component*>(&component));
  for (const FieldInfo& f : cls.fields.fields)
    if (f.Serialised()) f.type->copy(f.access(to), f.access(from));
  return copy;
}
