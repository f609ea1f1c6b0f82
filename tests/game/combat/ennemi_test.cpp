// Enemies on a small level: the search for a target and its tie rule, the chase and the attack,
// strikes and the life bar, the death with its sinking, blood mark and one kill count, the
// weapon's shared cool-down, the life bar facing the camera, and missing parts.

#include "game/combat/ennemi.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/combat/sword_ennemi.h"
#include "platform/core/time.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "platform/ui/camera.h"
#include "tests/game/combat/combat_world.h"
#include "tests/support/near.h"

namespace {

// The character's sword: 7 per strike.
constexpr float kSwordDamage = 7.0f;

// An enemy that stands still (canMove clear) at the origin facing +Z: its blade covers
// x -0.3..0.3, z 0.3..1.3, and the character stands in it at (0, 0, 0.8).
constexpr Vec3 kInTheBlade{0, 0, 0.8f};

TEST(EnnemiWeapon, AnEnemyThatMayNotMoveStandsStillButItsBladeHurtsThreeTimesInThreeSeconds) {
  CombatWorld w(kInTheBlade);
  Ennemi& e = w.AddEnnemi({0, 0, 0});
  e.canMove = false;
  const std::vector<double> hits = ChangeTimes(w, 3.0f, [&] { return w.data().life; });
  // 3 at once, then 3 at the first physics step after each 1 s cool-down: every 61 frames.
  EXPECT_EQ(hits.size(), 3u);
  EXPECT_GE(ShortestGap(hits), 1.0);
  EXPECT_FLOAT_EQ(w.data().life, 91.0f);
  EXPECT_FLOAT_EQ(w.data().lifeBar->FillAmount(), 0.94f);  // the bar lags one hit behind
  EXPECT_THAT(e.Node().Position(), Vec3Near({0, 0, 0}));
  EXPECT_EQ(ModelOf(e).TriggerCount("attack"), 0);
  EXPECT_FALSE(ModelOf(e).GetBool("run"));
}

TEST(EnnemiWeapon, TheCoolDownIsSharedBetweenTheCharacterAndASoldier) {
  // The character and a soldier both in the blade, side by side.
  CombatWorld w({-0.5f, 0, 0.8f});
  Ennemi& e = w.AddEnnemi({0, 0, 0});
  e.canMove = false;
  Soldier& s = w.AddSoldier({0.5f, 0, 0.8f});
  CombatWorld::HoldStill(s);
  auto harm = [&] { return (100.0f - w.data().life) + (60.0f - s.health); };
  // Whoever the blade hurts first, nobody else is hurt within the second that follows.
  std::vector<double> hits = ChangeTimes(w, 3.0f, harm);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_GE(ShortestGap(hits), 1.0);
  EXPECT_FLOAT_EQ(harm(), 3 * (w.data().life < 100.0f ? 3.0f : 20.0f))
      << "the first pair in begin order takes every hit while it stays";

  // The one it hurts steps out: the other is hurt at the first physics step after the cool-down.
  const bool characterHurt = w.data().life < 100.0f;
  if (characterHurt)
    w.player().SetPosition({-0.5f, 0, -6});
  else
    s.Node().SetPosition({0.5f, 0, -6});
  const float characterBefore = w.data().life;
  const float soldierBefore = s.health;
  const double lastHit = hits.back();
  hits = ChangeTimes(w, 1.05f, harm);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_GE(hits[0] - lastHit, 1.0);
  EXPECT_LE(hits[0] - lastHit, 1.0 + CombatWorld::kFrame + 0.02 + 1e-6);
  if (characterHurt) {
    EXPECT_FLOAT_EQ(s.health, soldierBefore - 20.0f);
    EXPECT_FLOAT_EQ(w.data().life, characterBefore);
  } else {
    EXPECT_FLOAT_EQ(w.data().life, characterBefore - 3.0f);
    EXPECT_FLOAT_EQ(s.health, soldierBefore);
  }
}

TEST(EnnemiWeapon, ADeadEnemysBladeHurtsNobody) {
  CombatWorld w(kInTheBlade);
  Ennemi& e = w.AddEnnemi({0, 0, 0});
  e.canMove = false;
  w.Step();
  e.TakeDamage(1000.0f);
  w.RunFor(3.0f);
  EXPECT_FLOAT_EQ(w.data().life, 100.0f);
}

// The search, called with the character's collider as its trigger entries and exits call it.
struct SearchCase {
  const char* name;
  Vec3 character;
  std::vector<Vec3> soldiers;  // created in this order
  int expected;                // index of the soldier found, -1 for the character, -2 for none
};

void PrintTo(const SearchCase& c, std::ostream* os) {
  *os << c.name;
}

class Search : public testing::TestWithParam<SearchCase> {};

TEST_P(Search, FocusesOnTheNearestCharacterOrSoldierWithin20) {
  const SearchCase& c = GetParam();
  CombatWorld w(c.character);
  Ennemi& e = w.AddEnnemi({0, 0, 0});
  std::vector<Soldier*> soldiers;
  for (Vec3 at : c.soldiers) {
    soldiers.push_back(&w.AddSoldier(at));
    CombatWorld::HoldStill(*soldiers.back());
  }
  w.Step();
  e.SearchNearestCharacter(w.playerCollider());
  if (c.expected == -2) {
    // Nobody within 20: the target is the caller's node, the enemy stays idle.
    EXPECT_FALSE(e.isFocus);
    EXPECT_EQ(e.targetPlayer.Get(), &w.player());
    w.RunFor(2.0f);
    EXPECT_THAT(e.Node().Position(), Vec3Near({0, 0, 0}));
    return;
  }
  EXPECT_TRUE(e.isFocus);
  SceneNode* expected = c.expected == -1 ? &w.player() : &soldiers[c.expected]->Node();
  EXPECT_EQ(e.targetPlayer.Get(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ennemi, Search,
    testing::Values(
        SearchCase{"EqualDistancesKeepTheEarlierCollider", {25, 0, 0}, {{5, 0, 0}, {-5, 0, 0}}, 0},
        SearchCase{"EqualDistancesTheOtherWayRound", {25, 0, 0}, {{-5, 0, 0}, {5, 0, 0}}, 0},
        SearchCase{"TheNearerWinsWhateverTheOrder", {25, 0, 0}, {{0, 0, 8}, {0, 0, -5}}, 1},
        SearchCase{"TheCharacterCountsAsATarget", {0, 0, 3}, {{4, 0, 0}}, -1},
        SearchCase{"TheCharacterOnlyJustInside", {19.5f, 0, 0}, {}, -1},
        SearchCase{"NobodyWithin20", {25, 0, 0}, {}, -2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnnemiChase, TheCharacterWalkingIntoItsVolumeIsChasedAttackedAndHurt) {
  CombatWorld w({8, 0, 0});
  Ennemi& e = w.AddEnnemi({2, 0, 0});
  w.Steps(5);
  EXPECT_FALSE(e.isFocus);
  EXPECT_FALSE(ModelOf(e).GetBool("run"));
  // Up on the stick walks towards -X, into the enemy's volume (1.0 + the capsule's 0.4).
  w.finger.Hold({0, 1});
  while (!e.isFocus && Time::GameTime() < 3.0) w.Step();
  ASSERT_TRUE(e.isFocus);
  EXPECT_EQ(e.targetPlayer.Get(), &w.player());
  EXPECT_LT(Vec3::Distance(w.player().Position(), e.Node().Position()), 1.4f + 0.1f);
  w.finger.Release();
  // Standing there: attacks at most every 0.4 s, and the blade takes 3 a second.
  AnimParams& model = ModelOf(e);
  const std::vector<double> lives = ChangeTimes(w, 3.0f, [&] { return w.data().life; });
  EXPECT_LT(Vec3::Distance(w.player().Position(), e.Node().Position()), 0.8f);
  EXPECT_GE(lives.size(), 2u);
  EXPECT_LE(lives.size(), 3u);
  const std::vector<double> attacks = TriggerTimes(model, "attack");
  EXPECT_GE(attacks.size(), 5u);
  EXPECT_GE(ShortestGap(attacks), 0.4);

  // Walking away (down on the stick: +X) faster than it runs: it follows.
  const Vec3 before = e.Node().Position();
  w.finger.Hold({0, -1});
  bool ran = false;
  for (int i = 0; i < 90; ++i) {
    w.Step();
    ran = ran || model.GetBool("run");
  }
  EXPECT_TRUE(ran);
  EXPECT_GT(e.Node().Position().x - before.x, 3.0f);
  EXPECT_EQ(e.targetPlayer.Get(), &w.player());
  EXPECT_GT(Vec3::Distance(w.player().Position(), e.Node().Position()), 1.4f);
}

TEST(EnnemiChase, LeavingForBeyond20KeepsTheChaseOnTheCharacter) {
  CombatWorld w({0, 0, 1.2f});
  Ennemi& e = w.AddEnnemi({0, 0, 0});
  w.Steps(2);  // the first physics step comes in the second frame
  ASSERT_TRUE(e.isFocus);
  // The character is carried far away: the exit's search finds nobody and keeps the focus.
  w.player().SetPosition({0, 0, 28});
  w.Steps(2);
  EXPECT_TRUE(e.isFocus);
  EXPECT_EQ(e.targetPlayer.Get(), &w.player());
  w.RunFor(1.0f);
  EXPECT_GT(e.Node().Position().z, 2.0f);
}

// Strikes of the character's sword on a fresh enemy.
struct StrikeCase {
  const char* name;
  float maxHealth;
  int strikes;
  bool dead;
  float health;
  float bar;
};

void PrintTo(const StrikeCase& c, std::ostream* os) {
  *os << c.name;
}

class Strikes : public testing::TestWithParam<StrikeCase> {};

TEST_P(Strikes, TakeHealthDownAndKillWhenItWouldNotStayAboveZero) {
  const StrikeCase& c = GetParam();
  CombatWorld w;
  Ennemi& e = w.AddEnnemi({0, 0, 0});
  e.maxHealth = c.maxHealth;
  w.Step();
  for (int i = 0; i < c.strikes; ++i) e.TakeDamage(kSwordDamage);
  EXPECT_EQ(e.isDead, c.dead);
  EXPECT_FLOAT_EQ(e.health, c.health);
  EXPECT_NEAR(BarOf(e), c.bar, 1e-6f);
  EXPECT_EQ(w.Kills(), c.dead ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ennemi, Strikes,
    testing::Values(StrikeCase{"ExactlyZeroKills", 14, 2, true, 0, 0},
                    StrikeCase{"OneLeftSurvives", 15, 2, false, 1, 8.0f / 15},
                    StrikeCase{"FirstStrikeKeepsTheBarFull", 60, 1, false, 53, 1},
                    StrikeCase{"NineStrikesKillTheGamesEnemy", 60, 9, true, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnnemiStrikes, TheBarShowsTheHealthFromBeforeEachStrike) {
  CombatWorld w;
  Ennemi& e = w.AddEnnemi({0, 0, 0});
  e.maxHealth = 100;
  w.Step();
  std::vector<float> bars;
  while (!e.isDead) {
    e.TakeDamage(kSwordDamage);
    bars.push_back(BarOf(e));
  }
  ASSERT_EQ(bars.size(), 15u);  // 14 strikes leave 2
  EXPECT_FLOAT_EQ(bars[0], 1.0f);
  EXPECT_FLOAT_EQ(bars[1], 0.93f);
  EXPECT_FLOAT_EQ(bars[2], 0.86f);
  EXPECT_FLOAT_EQ(bars[13], 0.09f);
  EXPECT_EQ(bars[14], 0.0f);
}

TEST(EnnemiDeath, ThreeEnemiesCountThreeKillsAndHitsOnTheDeadChangeNothing) {
  CombatWorld w;
  std::vector<Ennemi*> enemies = {&w.AddEnnemi({-6, 0, 0}), &w.AddEnnemi({0, 0, 6}),
                                  &w.AddEnnemi({0, 0, -6})};
  w.Step();
  for (std::size_t i = 0; i < enemies.size(); ++i) {
    for (int s = 0; s < 9; ++s) enemies[i]->TakeDamage(kSwordDamage);
    EXPECT_TRUE(enemies[i]->isDead);
    EXPECT_EQ(w.Kills(), static_cast<int>(i) + 1);
  }
  w.RunFor(0.5f);
  for (Ennemi* e : enemies)
    for (int s = 0; s < 5; ++s) e->TakeDamage(kSwordDamage);
  for (Ennemi* e : enemies) e->TakeDamage(2.0f);
  EXPECT_EQ(w.Kills(), 3);
  w.RunFor(3.0f);
  for (Ennemi* e : enemies) {
    EXPECT_FLOAT_EQ(e->health, 0.0f);
    EXPECT_EQ(BarOf(*e), 0.0f);
    EXPECT_EQ(ModelOf(*e).BoolWriteCount("death"), 1);
    EXPECT_FLOAT_EQ(e->Node().Position().y, -0.4f) << "sunk once";
  }
}

TEST(EnnemiDeath, TurnsEverythingOffSinksAfterOneAndAHalfSecondsThenShowsItsBlood) {
  CombatWorld w;
  Ennemi& e = w.AddEnnemi({0, 0, 0});
  e.maxHealth = 7;
  SceneNode& node = e.Node();
  w.Step();
  e.TakeDamage(kSwordDamage);
  EXPECT_TRUE(ModelOf(e).GetBool("death"));
  EXPECT_FALSE(node.GetComponent<Collider>()->Enabled());
  EXPECT_FALSE(node.FindChild("Sphere")->GetComponent<Collider>()->Enabled());
  EXPECT_FALSE(node.GetComponent<NavAgent>()->Enabled());
  EXPECT_FALSE(e.isFocus);
  w.Step();
  EXPECT_EQ(node.GetComponent<Rigidbody>(), nullptr);
  EXPECT_NE(node.FindChild("Weapon")->GetComponent<Collider>(), nullptr);  // the blade stays
  w.RunFor(1.45f);
  EXPECT_FLOAT_EQ(node.Position().y, 0.0f);
  EXPECT_EQ(BloodOf(e).LocalScale(), Vec3::Zero());
  w.RunFor(0.3f);
  EXPECT_FLOAT_EQ(node.Position().y, -0.4f);
  w.RunFor(0.6f);
  EXPECT_THAT(BloodOf(e).LocalScale(), Vec3Near({0.2f, 0.2f, 0.2f}));
  w.RunFor(5.0f);
  EXPECT_TRUE(node.ActiveInHierarchy());  // the body stays in the level
  EXPECT_FLOAT_EQ(node.Position().y, -0.4f);
  EXPECT_EQ(w.Kills(), 1);
}

TEST(EnnemiDeath, SoldiersKillItWithTheirBladesAndGoBackToFollowing) {
  CombatWorld w({12, 0, 0});
  Ennemi& e = w.AddEnnemi({0, 0, 0});
  // Four soldiers within the enemy's noticing volume (radius 5).
  std::vector<Soldier*> soldiers;
  for (Vec3 at : {Vec3{3, 0, 0}, Vec3{-3, 0, 0}, Vec3{0, 0, 3}, Vec3{0, 0, -3}})
    soldiers.push_back(&w.AddSoldier(at));
  // 60 health, 2 a strike from each of four blades, at most every 0.4 s: 30 strikes in about 3 s.
  const std::vector<double> hits = ChangeTimes(w, 6.0f, [&] { return e.health; });
  ASSERT_TRUE(e.isDead);
  EXPECT_EQ(w.Kills(), 1);
  EXPECT_GT(hits.back(), 2.5);
  EXPECT_LT(hits.back(), 4.5);
  // Then they follow the character again, 2.5 behind it (it faces -X).
  w.RunFor(3.0f);
  const Vec3 behind = w.player().Position() + Vec3{2.5f, 0, 0};
  for (Soldier* s : soldiers) {
    EXPECT_THAT(s->Node().GetComponent<NavAgent>()->Destination(), Vec3Near(behind));
    EXPECT_LT(Vec3::Distance(s->Node().Position(), behind), 2.0f);
  }
}

TEST(HealthBar, FacesTheMainCamera) {
  CombatWorld w;
  Ennemi& e = w.AddEnnemi({-4, 0, 3}, 130.0f);
  w.Step();
  const SceneNode& bar = *e.Node().FindChild("HealthBar");
  const Vec3 camera = Camera::Main()->Position();
  EXPECT_THAT(bar.Forward(), Vec3Near((camera - bar.Position()).Normalized()));
}

TEST(EnnemiDeath, WithoutALevelManagerTheDeathIsLoggedAndCompletes) {
  CombatWorld w(CombatWorld::kPlayerStart, /*withKillLog=*/false);
  Ennemi& e = w.AddEnnemi({0, 0, 0});
  w.Step();
  e.TakeDamage(1000.0f);
  EXPECT_EQ(w.log.Count(LogLevel::Error, "LevelManager is NULL"), 1);
  EXPECT_TRUE(e.isDead);
  EXPECT_EQ(BarOf(e), 0.0f);
}

TEST(EnnemiDeath, ALevelManagerThatIsGoneIsNeverCalled) {
  CombatWorld w;
  Ennemi& first = w.AddEnnemi({-4, 0, 0});
  Ennemi& second = w.AddEnnemi({4, 0, 0});
  w.Step();
  first.TakeDamage(1000.0f);
  EXPECT_EQ(w.Kills(), 1);
  // The counter goes with its node (as the level manager goes with its scene).
  w.engine().Destroy(*w.engine().FindNode("LevelManager"));
  w.Step();
  w.log.Clear();
  second.TakeDamage(1000.0f);
  EXPECT_EQ(w.log.Count(LogLevel::Error, "LevelManager is NULL"), 1);
  EXPECT_TRUE(second.isDead);
}

TEST(EnnemiDeath, WithoutItsSphereTheDeathIsLoggedAndStillCounted) {
  CombatWorld w;
  Ennemi& e = w.AddEnnemi({0, 0, 0});
  w.engine().Destroy(*e.Node().FindChild("Sphere"));
  w.Step();
  e.TakeDamage(1000.0f);
  EXPECT_EQ(w.log.Count(LogLevel::Error, "Ennemi on \"Ennemi\" has no child \"Sphere\""), 1);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(w.Kills(), 1);
  EXPECT_FALSE(e.Node().GetComponent<Collider>()->Enabled());
}

TEST(EnnemiDeath, AGoneAnimatorIsLoggedAndTheRestOfTheDeathHappens) {
  CombatWorld w;
  Ennemi& e = w.AddEnnemi({0, 0, 0});
  w.Step();
  w.engine().Destroy(*e.Node().FindChild("Model"));
  w.Step();
  w.log.Clear();
  e.TakeDamage(1000.0f);
  EXPECT_EQ(w.log.Count(LogLevel::Error, "Ennemi.animator is empty"), 1);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(w.Kills(), 1);
  EXPECT_FALSE(e.Node().GetComponent<NavAgent>()->Enabled());
}

TEST(EnnemiWeapon, ANodeTaggedSoldierWithoutASoldierIsLoggedAndLeftUnharmed) {
  CombatWorld w({20, 0, 0});
  Ennemi& e = w.AddEnnemi({0, 0, 0});
  e.canMove = false;
  SceneNode& fake = w.engine().CreateNode("Decoy");
  fake.SetTag("Soldier");
  fake.SetPosition(kInTheBlade);
  fake.AddComponent<CapsuleCollider>();
  fake.AddComponent<Rigidbody>().SetKinematic(true);
  w.Steps(3);
  // One error at each step it stays: the blade does not cool down without a hit.
  EXPECT_EQ(w.log.Count(LogLevel::Error,
                        "SwordEnnemi: \"Decoy\" is tagged \"Soldier\" but has no Soldier"),
            2);
  EXPECT_FALSE(e.Node().FindChild("Weapon")->GetComponent<SwordEnnemi>()->isAttacking);
}

}  // namespace
