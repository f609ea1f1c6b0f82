/*
 * Makes VirtualJoystick known to the class registry.
 */
#include "platform/input/input_classes.h"

#include "platform/input/virtual_joystick.h"
#include "platform/scene/class_info.h"

void RegisterInputClasses() {
  ClassRegistry::Register<VirtualJoystick>();
}
