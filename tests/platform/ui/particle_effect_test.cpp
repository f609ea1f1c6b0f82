/*
 * Checks that a particle effect counts its plays, plays for its duration in game time unless
 * stopped, and can be found and played through a node above it.
 */
#include "platform/ui/particle_effect.h"

#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace {

TEST(ParticleEffectPlay, RecordsPlaysAndLastsItsDuration) {
  TestWorld world;
  auto& fx = world.engine().CreateNode("poof").AddComponent<ParticleEffect>();
  fx.duration = 0.5f;
  EXPECT_EQ(fx.PlayCount(), 0);
  EXPECT_LT(fx.LastPlayTime(), 0.0);
  EXPECT_FALSE(fx.IsPlaying());

  // Six frames of 1/60 s bring the game time to 0.1 s, the time the play is recorded at.
  world.Steps(6);
  fx.Play();
  EXPECT_EQ(fx.PlayCount(), 1);
  EXPECT_NEAR(fx.LastPlayTime(), 0.1, 1e-6);
  EXPECT_TRUE(fx.IsPlaying());
  // 0.45 s into a duration of 0.5 s it still plays; 0.1 s more makes 0.55 s and it has ended.
  world.RunFor(0.45f);
  EXPECT_TRUE(fx.IsPlaying());
  world.RunFor(0.1f);
  EXPECT_FALSE(fx.IsPlaying());

  fx.Play();
  fx.Stop();
  // Stopping ends the play but does not take it back from the count.
  EXPECT_EQ(fx.PlayCount(), 2);
  EXPECT_FALSE(fx.IsPlaying());
}

TEST(ParticleEffectPlay, NodeWithAParticleEffectFindsItOnItselfOrBelow) {
  TestWorld world;
  SceneNode& root = world.engine().CreateNode("fxPoof");
  SceneNode& child = world.engine().CreateNode("burst", &root);
  auto& fx = child.AddComponent<ParticleEffect>();
  EXPECT_EQ(ParticleEffect::Of(root), &fx);
  EXPECT_TRUE(ParticleEffect::PlayOn(root));
  EXPECT_EQ(fx.PlayCount(), 1);

  SceneNode& bare = world.engine().CreateNode("bare");
  EXPECT_FALSE(ParticleEffect::PlayOn(bare));
  EXPECT_EQ(
      world.log.Count(LogLevel::Error, "ParticleEffect: node \"bare\" has no particle effect"), 1);
}

}  // namespace
