/*
 * Tracks a burst by game time alone: Play stamps the start and IsPlaying compares the elapsed time
 * with duration, so nothing has to run when a burst ends.
 */
#include "platform/ui/particle_effect.h"

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/scene/scene_node.h"

void ParticleEffect::Play() {
  ++playCount_;
  lastPlayTime_ = Time::GameTime();
  playing_ = true;
}

bool ParticleEffect::IsPlaying() const {
  // A play at 5.0 with duration 1 is running at 5.9 and over at 6.0. The flag also covers the time
  // before the first play, when the stamp of -1 could pass for a recent start.
  return playing_ && Time::GameTime() - lastPlayTime_ < static_cast<double>(duration);
}

ParticleEffect* ParticleEffect::Of(SceneNode& node) {
  return node.GetComponentInChildren<ParticleEffect>();
}

bool ParticleEffect::PlayOn(SceneNode& node) {
  ParticleEffect* fx = Of(node);
  if (!fx) {
    Log::Error("ParticleEffect: node \"" + node.Name() + "\" has no particle effect");
    return false;
  }
  fx->Play();
  return true;
}

void ParticleEffect::DescribeFields(FieldTableBuilder<ParticleEffect>& b) {
  b.Field("effect", &ParticleEffect::effect).Field("duration", &ParticleEffect::duration);
}
