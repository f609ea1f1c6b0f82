#pragma once
// A particle burst the front end draws when it is played. Headless, it records its plays.
// Effect templates are nodes with a ParticleEffect on the node itself or on a descendant.

#include <string>

#include "platform/scene/component.h"
#include "platform/scene/field_table.h"

class SceneNode;

class ParticleEffect : public Component {
 public:
  std::string effect;     // name of the effect the front end draws
  float duration = 1.0f;  // seconds one burst lasts

  // Starts a burst now (again from the start when one is running).
  void Play();
  // Ends the current burst.
  void Stop() { playing_ = false; }
  // A burst started less than `duration` seconds of game time ago and not stopped.
  bool IsPlaying() const;
  int PlayCount() const { return playCount_; }
  // Game time of the last Play(), negative before the first.
  double LastPlayTime() const { return lastPlayTime_; }

  // The effect of a node with a particle effect: on the node, else on its first descendant
  // that has one; nullptr when none.
  static ParticleEffect* Of(SceneNode& node);
  // Plays the effect of `node`; false with an error naming the node when it has none.
  static bool PlayOn(SceneNode& node);

  static void DescribeFields(FieldTableBuilder<ParticleEffect>& b);

 private:
  int playCount_ = 0;
  double lastPlayTime_ = -1.0;
  bool playing_ = false;
};
