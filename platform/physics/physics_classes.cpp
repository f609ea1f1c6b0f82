/*
 * Enters the three collider shapes and the body in the class registry, which takes each by type
 * alone.
 */
#include "platform/physics/physics_classes.h"

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/class_info.h"

void RegisterPhysicsClasses() {
  ClassRegistry::Register<BoxCollider>();
  ClassRegistry::Register<SphereCollider>();
  ClassRegistry::Register<CapsuleCollider>();
  ClassRegistry::Register<Rigidbody>();
}
