/*
 * Registers both library scene classes; a further one needs its own line.
 */
#include "library/library_classes.h"

#include "library/light_parameter.h"
#include "library/task_host.h"
#include "platform/scene/class_info.h"

void RegisterLibraryClasses() {
  ClassRegistry::Register<TaskHost>();
  ClassRegistry::Register<LightParameter>();
}
