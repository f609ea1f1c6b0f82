#include "platform/nav/nav_markers.h"

#include "platform/nav/nav_registry_internal.h"

void NavWalkable::OnAttached() {
  NavRegistry::Add(this);
}

void NavObstacle::OnAttached() {
  NavRegistry::Add(this);
}

void NavObstacle::DescribeFields(FieldTableBuilder<NavObstacle>& b) {
  b.Field("center", &NavObstacle::center).Field("size", &NavObstacle::size);
}
