#include "platform/ui/ui_classes.h"

#include "platform/scene/class_info.h"
#include "platform/ui/anim_params.h"
#include "platform/ui/camera.h"
#include "platform/ui/particle_effect.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_image.h"

void RegisterUiClasses() {
  ClassRegistry::Register<Camera>();
  ClassRegistry::Register<TextLabel>();
  ClassRegistry::Register<UiImage>();
  ClassRegistry::Register<AnimParams>();
  ClassRegistry::Register<ParticleEffect>();
}
