// Soldiers on a small level: following the character as it walks, noticing an enemy and
// fighting it within 10 units, their blades, the enemies' blades on them and their death.

#include "game/combat/soldier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/combat/sword_soldier.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "tests/game/combat/combat_world.h"
#include "tests/support/near.h"

namespace {

NavAgent& AgentOf(const Soldier& s) {
  return *s.Node().GetComponent<NavAgent>();
}

TEST(SoldierFollow, SoldiersFollowTwoAndAHalfBehindTheWalkingCharacter) {
  CombatWorld w({10, 0, 0});
  std::vector<Soldier*> soldiers = {&w.AddSoldier({14, 0, -2}), &w.AddSoldier({14, 0, 0}),
                                    &w.AddSoldier({14, 0, 2})};
  // Right on the stick walks towards +Z for two seconds, then the character stands.
  w.finger.Hold({1, 0});
  bool ran = false;
  for (int i = 0; i < 120; ++i) {
    w.Step();
    ran = ran || ModelOf(*soldiers[0]).GetBool("run");
    // Every frame the destination is the point 2.5 behind the character as it is now.
    const Vec3 behind = w.player().Position() - w.player().Forward() * 2.5f;
    if (i > 0) {
      ASSERT_THAT(AgentOf(*soldiers[0]).Destination(), Vec3Near(behind)) << "frame " << i;
    }
  }
  EXPECT_TRUE(ran);
  EXPECT_THAT(w.player().Position(), Vec3Near({10, 0, 12}, 0.15f));
  w.finger.Release();
  w.RunFor(2.0f);
  const Vec3 behind{10, 0, 9.5f};
  for (Soldier* s : soldiers) {
    EXPECT_LT(Vec3::Distance(s->Node().Position(), behind), 1.5f)
        << testing::PrintToString(s->Node().Position());
    EXPECT_LT(s->Node().Position().z, w.player().Position().z);
    EXPECT_FALSE(ModelOf(*s).GetBool("run"));
  }
}

TEST(SoldierFight, ItFightsANoticedEnemyWithin10AndFollowsTheCharacterBeyond) {
  CombatWorld w({10, 0, 0});
  // An enemy that stands still, facing +X, 2 units from the soldier: inside its noticing volume.
  Ennemi& e = w.AddEnnemi({-2, 0, 0}, 90.0f);
  e.canMove = false;
  Soldier& s = w.AddSoldier({0, 0, 0});
  NavAgent& agent = AgentOf(s);
  w.Steps(2);  // the first physics step comes in the second frame
  EXPECT_EQ(s.currentEnnemi.Get(), &e);
  EXPECT_EQ(s.target.Get(), &e.Node());
  EXPECT_THAT(agent.Destination(), Vec3Near({-3.5f, 0, 0}));  // 1.5 behind the enemy
  EXPECT_EQ(ModelOf(s).TriggerCount("attack"), 1);

  // The enemy carried 12 units away: the soldier follows the character (2.5 behind it, +X).
  e.Node().SetPosition(s.Node().Position() + Vec3{-12, 0, 0});
  const int attacks = ModelOf(s).TriggerCount("attack");
  w.Steps(30);
  EXPECT_THAT(agent.Destination(), Vec3Near({12.5f, 0, 0}));
  EXPECT_EQ(ModelOf(s).TriggerCount("attack"), attacks);

  // Back within 10 units, though outside its noticing volume: the fight is on again at once.
  e.Node().SetPosition(s.Node().Position() + Vec3{-8, 0, 0});
  w.Step();
  EXPECT_THAT(agent.Destination(), Vec3Near(e.Node().Position() - e.Node().Forward() * 1.5f));
  EXPECT_EQ(ModelOf(s).TriggerCount("attack"), attacks + 1);
  w.RunFor(1.0f);
  EXPECT_GE(ShortestGap(TriggerTimes(ModelOf(s), "attack")), 0.4);
}

// An enemy's blade on a soldier held in it: 20 a hit, once a second.
struct BladeCase {
  const char* name;
  float health;
  int hitsToDie;
  float healthAtDeath;
};

void PrintTo(const BladeCase& c, std::ostream* os) {
  *os << c.name;
}

class EnemyBlade : public testing::TestWithParam<BladeCase> {};

TEST_P(EnemyBlade, KillsTheSoldierWhenItsHealthWouldNotStayAboveZero) {
  const BladeCase& c = GetParam();
  CombatWorld w({20, 0, 0});
  Ennemi& e = w.AddEnnemi({0, 0, 0});
  e.canMove = false;
  Soldier& s = w.AddSoldier({0, 0, 0.8f});
  s.health = c.health;
  CombatWorld::HoldStill(s);
  int hits = 0;
  float last = s.health;
  double diedAt = -1;
  while (s.canMove && Time::GameTime() < 5.0) {
    w.Step();
    if (s.health != last || !s.canMove) ++hits;
    last = s.health;
    if (!s.canMove) diedAt = Time::GameTime();
    if (s.canMove) {
      ASSERT_FALSE(ModelOf(s).GetBool("death"));
    }
  }
  ASSERT_GE(diedAt, 0.0) << "the soldier never died";
  EXPECT_EQ(hits, c.hitsToDie);
  EXPECT_FLOAT_EQ(s.health, c.healthAtDeath);
  EXPECT_TRUE(ModelOf(s).GetBool("death"));
  SceneNode& node = s.Node();
  EXPECT_FALSE(node.GetComponent<Collider>()->Enabled());
  EXPECT_FALSE(node.GetComponent<NavAgent>()->Enabled());
  w.Step();
  EXPECT_EQ(node.GetComponent<Rigidbody>(), nullptr);
  // Its blood mark grows 1 s after the death, for 0.5 s.
  w.RunFor(static_cast<float>(diedAt + 0.95 - Time::GameTime()));
  EXPECT_EQ(BloodOf(s).LocalScale(), Vec3::Zero());
  w.RunFor(0.65f);
  EXPECT_THAT(BloodOf(s).LocalScale(), Vec3Near({0.2f, 0.2f, 0.2f}));
  // Dead, it is left alone by the blade and stays in the level.
  w.RunFor(2.0f);
  EXPECT_FLOAT_EQ(s.health, c.healthAtDeath);
  EXPECT_TRUE(node.ActiveInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(Soldier, EnemyBlade,
                         testing::Values(BladeCase{"Health30DiesOnTheSecondHit", 30, 2, 10},
                                         BladeCase{"Health20DiesOnTheFirstHit", 20, 1, 20},
                                         BladeCase{"TheTemplates60DiesOnTheThird", 60, 3, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SoldierBlade, TwoEveryFourTenthsOfASecondAndNothingOnceDead) {
  CombatWorld w({20, 0, 0});
  Ennemi& e = w.AddEnnemi({0, 0, 0});
  e.canMove = false;
  // Behind the enemy (it faces +Z), out of its blade, with its own blade on the enemy.
  Soldier& s = w.AddSoldier({0, 0, -1.5f});
  CombatWorld::HoldStill(s);
  w.Step();  // the enemy's first frame fills its health; the blade meets it in the next
  const std::vector<double> hits =
      ChangeTimes(w, 3.0f - CombatWorld::kFrame, [&] { return e.health; });
  // At once, then at the first physics step after each 0.4 s cool-down: never sooner.
  ASSERT_FALSE(hits.empty());
  for (std::size_t i = 1; i < hits.size(); ++i) {
    EXPECT_GE(hits[i] - hits[i - 1], 0.4);
    EXPECT_LE(hits[i] - hits[i - 1], 0.4 + CombatWorld::kFrame + 0.02 + 1e-6);
  }
  // The cool-down ends in the 24th frame after a hit and the next frame holds a physics step:
  // hits in frames 2, 27, 52, ..., 177.
  EXPECT_EQ(hits.size(), 8u);
  EXPECT_FLOAT_EQ(e.health, 60.0f - 2.0f * static_cast<float>(hits.size()));

  // Dead (as the fatal blow of an enemy's blade leaves it): its blade still touches, and hurts
  // no more.
  s.TakeDamage(100.0f);
  const float health = e.health;
  w.RunFor(2.0f);
  EXPECT_FLOAT_EQ(e.health, health);
}

TEST(SoldierNotice, AVolumeTaggedEnnemiSphereWithoutAnEnemyIsLoggedAndIgnored) {
  CombatWorld w({20, 0, 0});
  SceneNode& decoy = w.engine().CreateNode("Decoy");
  SceneNode& sphere = w.engine().CreateNode("Sphere", &decoy);
  sphere.SetTag("EnnemiSphere");
  SphereCollider& volume = sphere.AddComponent<SphereCollider>();
  volume.SetTrigger(true);
  volume.SetRadius(5);
  Soldier& s = w.AddSoldier({0, 0, 2});
  w.Steps(5);
  EXPECT_EQ(
      w.log.Count(LogLevel::Error,
                  "Soldier: the parent of \"Sphere\", tagged \"EnnemiSphere\", has no Ennemi"),
      1);
  EXPECT_EQ(s.target.Get(), &w.player());
}

TEST(SoldierBlade, ANodeTaggedEnnemiWithoutAnEnemyIsLoggedAndLeftUnharmed) {
  CombatWorld w({20, 0, 0});
  SceneNode& decoy = w.engine().CreateNode("Decoy");
  decoy.SetTag("Ennemi");
  decoy.AddComponent<CapsuleCollider>().SetTrigger(true);
  decoy.AddComponent<Rigidbody>().SetKinematic(true);
  Soldier& s = w.AddSoldier({0, 0, -1});
  CombatWorld::HoldStill(s);
  w.Steps(3);
  // One error at each step it stays: the blade does not cool down without a hit.
  EXPECT_EQ(w.log.Count(LogLevel::Error,
                        "SwordSoldier: \"Decoy\" is tagged \"Ennemi\" but has no Ennemi"),
            2);
  EXPECT_FALSE(s.Node().FindChild("Weapon")->GetComponent<SwordSoldier>()->isAttacking);
}

}  // namespace
