#pragma once
// What the scene marks for the navigation mesh. A NavWalkable on a node with a collider (terrain,
// a bridge) adds that collider's shape to the mesh while the node is active in the hierarchy and
// both are enabled. A NavObstacle (a box) cuts its footprint out of the mesh while its node is
// active and it is enabled: hiding a bridge's "Blok" node opens the way.

#include "platform/core/vec3.h"
#include "platform/scene/component.h"
#include "platform/scene/field_table.h"

class NavWalkable : public Component {
 public:
  static void DescribeFields(FieldTableBuilder<NavWalkable>& b) { (void)b; }

 protected:
  void OnAttached() override;
};

class NavObstacle : public Component {
 public:
  Vec3 center;              // centre of the box in the node's local space
  Vec3 size = Vec3::One();  // full extents in the node's local space

  static void DescribeFields(FieldTableBuilder<NavObstacle>& b);

 protected:
  void OnAttached() override;
};
