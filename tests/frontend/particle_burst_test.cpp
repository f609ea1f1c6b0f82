// A played particle effect is a burst of quads that fly out, shrink and fade over its duration,
// the same on every run; its colour comes from the effect's name.

#include "frontend/particle_burst.h"

#include <gtest/gtest.h>

#include "platform/core/time.h"
#include "platform/ui/particle_effect.h"
#include "tests/support/test_world.h"

namespace {

// Sets up one effect node and asks AddParticleBurst for its quads at freely chosen times, so a
// burst can be viewed early, late or twice without running frames. The members initialise in the
// order they are declared: the world makes the node, and the node holds the effect.
class ParticleBurst : public ::testing::Test {
 protected:
  TestWorld world;
  SceneNode& node = world.engine().CreateNode("fx");
  ParticleEffect& fx = node.AddComponent<ParticleEffect>();
  const Vec3 origin{1, 2, 3};

  std::vector<Billboard> At(double t) {
    std::vector<Billboard> out;
    AddParticleBurst(fx, origin, t, out);
    return out;
  }
};

TEST_F(ParticleBurst, FliesOutShrinksAndFadesOverItsDurationOnly) {
  fx.duration = 1.0f;
  EXPECT_TRUE(At(0.0).empty()) << "never played";
  world.Step();
  fx.Play();
  const double start = Time::GameTime();
  const auto early = At(start + 0.1), late = At(start + 0.8);
  ASSERT_EQ(early.size(), static_cast<std::size_t>(kParticlesPerBurst));
  ASSERT_EQ(late.size(), early.size());
  // The same index is the same particle at both times, which lets the quads be compared pair by
  // pair.
  for (std::size_t i = 0; i < early.size(); ++i) {
    EXPECT_GT(Vec3::Distance(late[i].centre, origin), Vec3::Distance(early[i].centre, origin));
    EXPECT_LT(Vec3::Distance(late[i].centre, origin), 1.3f);
    EXPECT_GE(late[i].centre.y, origin.y) << "particles rise";
    EXPECT_LT(late[i].size.x, early[i].size.x);
    EXPECT_LT(late[i].color.a, early[i].color.a);
  }
  // The end is exclusive: at exactly one duration after the play nothing is left.
  EXPECT_TRUE(At(start + 1.0).empty()) << "over";
  EXPECT_TRUE(At(start - 0.1).empty()) << "before its play";
  const auto again = At(start + 0.1);
  // Asking for an earlier time again gives identical centres, so the burst depends on the time
  // passed in and not on previous calls.
  for (std::size_t i = 0; i < early.size(); ++i) EXPECT_EQ(again[i].centre, early[i].centre);
}

TEST_F(ParticleBurst, AnEffectOfNoDurationShowsNothing) {
  fx.duration = 0.0f;
  fx.Play();
  // Asked at the very moment of the play, where age over duration would be 0 / 0.
  EXPECT_TRUE(At(Time::GameTime()).empty());
}

TEST(ParticleColor, ComesFromTheEffectsName) {
  struct Case {
    const char* name;
    Color color;
  };
  // Upper and lower case count alike, and the word may be just a part of the name, as in
  // bloodMark; a name without a known word gives white.
  for (const Case& c :
       {Case{"Blood", {0.55f, 0.08f, 0.08f}}, Case{"bloodMark", {0.55f, 0.08f, 0.08f}},
        Case{"FogBurst", {0.82f, 0.84f, 0.86f}}, Case{"smoke", {0.82f, 0.84f, 0.86f}},
        Case{"Poof", Color::White()}, Case{"", Color::White()}})
    EXPECT_EQ(ParticleColor(c.name), c.color) << c.name;
}

}  // namespace
