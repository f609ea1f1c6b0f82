/*
 * Adds NavWalkable, NavObstacle and NavAgent to ClassRegistry, with one independent Register call
 * per class.
 */
#include "platform/nav/nav_classes.h"

#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_markers.h"
#include "platform/scene/class_info.h"

void RegisterNavClasses() {
  ClassRegistry::Register<NavWalkable>();
  ClassRegistry::Register<NavObstacle>();
  ClassRegistry::Register<NavAgent>();
}
