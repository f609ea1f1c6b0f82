/*
 * Makes the component classes of this directory known to ClassRegistry by name, so it has to run
 * before a scene file that uses one of them is loaded.
 */
#include "platform/ui/ui_classes.h"

#include "platform/scene/class_info.h"
#include "platform/ui/anim_params.h"
#include "platform/ui/camera.h"
#include "platform/ui/follow_position.h"
#include "platform/ui/light.h"
#include "platform/ui/mesh_renderer.h"
#include "platform/ui/particle_effect.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/world_sprite.h"

// Registration is explicit: including a header adds nothing to the registry, so a new component
// class needs its own line here.
void RegisterUiClasses() {
  ClassRegistry::Register<Camera>();
  ClassRegistry::Register<FollowPosition>();
  ClassRegistry::Register<TextLabel>();
  ClassRegistry::Register<UiImage>();
  ClassRegistry::Register<UiRect>();
  ClassRegistry::Register<UiButton>();
  ClassRegistry::Register<WorldSprite>();
  ClassRegistry::Register<MeshRenderer>();
  ClassRegistry::Register<Light>();
  ClassRegistry::Register<AnimParams>();
  ClassRegistry::Register<ParticleEffect>();
}
