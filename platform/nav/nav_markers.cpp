/*
 * Lets walkable and obstacle components enter the engine's NavRegistry when attached. Without a
 * registry they stay unregistered, and the mesh update, which reads that list, does not see them.
 */
#include "platform/nav/nav_markers.h"

#include "platform/nav/nav_registry_internal.h"
#include "platform/scene/scene_node.h"

void NavWalkable::OnAttached() {
  if (NavRegistry* registry = NavRegistry::Of(Node().GetEngine())) registry->Add(*this);
}

void NavObstacle::OnAttached() {
  if (NavRegistry* registry = NavRegistry::Of(Node().GetEngine())) registry->Add(*this);
}

void NavObstacle::DescribeFields(FieldTableBuilder<NavObstacle>& b) {
  b.Field("center", &NavObstacle::center).Field("size", &NavObstacle::size);
}
