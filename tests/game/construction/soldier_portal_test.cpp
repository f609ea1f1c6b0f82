// The soldier portal of a bridge: the character walks into its trigger (a node tagged "Player"
// with a solid capsule on a kinematic body, moved into it as the walk moves it) and the portal
// releases its soldiers once, where it stands, and disappears.

#include "game/construction/soldier_portal.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/scene_file.h"
#include "platform/services/haptic_feedback.h"
#include "tests/game/construction/bridge_fixture.h"
#include "tests/support/near.h"

namespace {

constexpr float kStep = 0.02f;  // frames of one physics step each
// The first frame and 0.2 s more: well past the copy of the bridge's count, 0.1 s after it.
constexpr int kPastTheCopy = 11;
const Vec3 kPortalAt{-8.5f, 0, -4};    // the portal's world position
const Vec3 kSoldiersAt{-8.5f, 1, -4};  // where its soldiers appear

// A walker with the character's solid capsule on a kinematic body, at (10, 0, 0), away from the
// portal.
std::string Walker(const std::string& name, const std::string& tag) {
  return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [10, 0, 0],
    "components": [
      {"class": "CapsuleCollider", "fields": {"radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]}},
      {"class": "Rigidbody", "fields": {"isKinematic": true}}]})";
}

// The portal, turned a quarter about Y, under a levels node that moves it 2 along Z: its world
// position is kPortalAt. `fields` are extra fields of its script, each with a leading comma.
std::string Portal(const std::string& fields) {
  return R"({"name": "Levels", "position": [0, 0, 2], "children": [
    {"name": "SoldierPortalL", "position": [-8.5, 0, -6], "rotation": [0, 90, 0], "components": [
      {"class": "SoldierPortal", "fields": {"bridge": "bridge")" +
         fields + R"(}},
      {"class": "SphereCollider", "fields": {"radius": 1.2, "isTrigger": true}}]}]})";
}

// The soldier: a small template of its own until the soldiers' script exists.
std::shared_ptr<const NodeTemplate> SoldierTemplate() {
  return NodeTemplate::FromCode("Soldier", [](SceneBuilder& b) -> SceneNode& {
    SceneNode& soldier = b.AddNode("Soldier");
    soldier.SetTag("Soldier");
    b.AddNode("Model", &soldier);
    return soldier;
  });
}

class SoldierPortalTest : public ::testing::Test {
 protected:
  SoldierPortalTest() { HapticFeedback::Reset(); }
  ~SoldierPortalTest() override { HapticFeedback::Reset(); }

  // A bridge of two units and three bricks, the portal with `fields`, the character and `extra`
  // nodes (each with a leading comma); the portal gets the soldier template when `withTemplate`.
  void Load(const std::string& fields = "", const std::string& extra = "",
            bool withTemplate = true) {
    BridgeLayout layout;
    layout.bricks = 3;
    layout.needed = 2;
    LoadBridgeScene(
        w, layout,
        BridgeNode(layout) + "," + Portal(fields) + "," + Walker("Player", "Player") + extra);
    bridge = BridgeView(w).bridge;
    portalNode = w.engine().FindNode("SoldierPortalL");
    ASSERT_NE(portalNode.Get(), nullptr);
    portal = portalNode->GetComponent<SoldierPortal>();
    if (withTemplate) portal->soldierTemplate = TemplateRef(SoldierTemplate(), "Soldier");
  }

  // Puts the walker `name` into the portal's trigger, as its walk would.
  void WalkIn(const char* name) { w.engine().FindNode(name)->SetPosition(kPortalAt); }
  void WalkOut(const char* name) { w.engine().FindNode(name)->SetPosition({10, 0, 0}); }
  void Steps(int n) { w.Steps(n, kStep); }

  // The soldiers in the scene.
  std::vector<SceneNode*> Soldiers() {
    std::vector<SceneNode*> out;
    for (const auto& root : w.engine().Roots())
      if (root->CompareTag("Soldier") && !root->MarkedForRemoval()) out.push_back(root.get());
    return out;
  }
  // Heavy pulses given since the last call.
  static int HeavyPulses() {
    int n = 0;
    for (HapticPulse p : HapticFeedback::TakeRecorded()) n += p == HapticPulse::Heavy ? 1 : 0;
    return n;
  }

  GameWorld w;
  Bridge* bridge = nullptr;
  Ref<SceneNode> portalNode;
  Ref<SoldierPortal> portal;
};

struct EarlyCase {
  const char* name;
  const char* fields;  // the portal's scene value
  int soldiers;
};

void PrintTo(const EarlyCase& c, std::ostream* os) {
  *os << c.name;
}

class SoldierPortalEarly : public SoldierPortalTest,
                           public ::testing::WithParamInterface<EarlyCase> {};

// Entered 0.08 s after its first frame, before the copy of the bridge's count: the portal
// releases its scene value and is gone.
TEST_P(SoldierPortalEarly, EnteredWithinATenthOfASecondReleasesItsSceneValue) {
  const EarlyCase& c = GetParam();
  Load(c.fields);
  Steps(1);  // first frames: the bridge draws its count, the portal schedules the copy
  ASSERT_GE(bridge->nbOfSoldier, 1);
  Steps(3);
  WalkIn("Player");
  Steps(1);
  EXPECT_EQ(Soldiers().size(), static_cast<std::size_t>(c.soldiers));
  EXPECT_EQ(HeavyPulses(), 1);
  EXPECT_EQ(portalNode.Get(), nullptr);
  Steps(20);
  EXPECT_EQ(Soldiers().size(), static_cast<std::size_t>(c.soldiers));
  EXPECT_EQ(HeavyPulses(), 0);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(SceneValues, SoldierPortalEarly,
                         ::testing::Values(EarlyCase{"Unset", "", 0},
                                           EarlyCase{"Six", R"(, "nbSoldier": 6)", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

class SoldierPortalLate : public SoldierPortalTest, public ::testing::WithParamInterface<bool> {};

// Entered after the copy: the bridge's count of soldiers, all at the portal's world position
// + (0, 1, 0) with identity rotation, whether the bridge is unlocked or not.
TEST_P(SoldierPortalLate, EnteredAfterATenthOfASecondReleasesTheBridgesCount) {
  const bool unlocked = GetParam();
  Load();
  Steps(1);
  if (unlocked) {
    bridge->AddRessource();
    bridge->AddRessource();
  }
  ASSERT_EQ(bridge->isBuild, unlocked);
  Steps(kPastTheCopy - 1);
  const int n = bridge->nbOfSoldier;
  EXPECT_EQ(portal->nbSoldier, n);
  EXPECT_EQ(Soldiers().size(), 0u);
  WalkIn("Player");
  Steps(1);
  const std::vector<SceneNode*> soldiers = Soldiers();
  EXPECT_EQ(soldiers.size(), static_cast<std::size_t>(n));
  for (const SceneNode* s : soldiers) {
    EXPECT_THAT(s->Position(), Vec3Near(kSoldiersAt));
    EXPECT_THAT(s->Rotation(), QuatNear(Quat::Identity()));
    EXPECT_EQ(s->ChildCount(), 1u);
  }
  EXPECT_EQ(HeavyPulses(), 1);
  EXPECT_EQ(portalNode.Get(), nullptr);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Bridges, SoldierPortalLate, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "UnlockedBridge" : "LockedBridge");
});

TEST_F(SoldierPortalTest, AColliderNotTaggedPlayerDoesNothing) {
  Load("", "," + Walker("Enemy", "Ennemi"));
  Steps(kPastTheCopy);
  WalkIn("Enemy");
  Steps(10);
  EXPECT_EQ(Soldiers().size(), 0u);
  EXPECT_EQ(HeavyPulses(), 0);
  EXPECT_NE(portalNode.Get(), nullptr);
  // The character still opens it.
  WalkIn("Player");
  Steps(1);
  EXPECT_EQ(Soldiers().size(), static_cast<std::size_t>(bridge->nbOfSoldier));
  EXPECT_EQ(HeavyPulses(), 1);
  EXPECT_EQ(portalNode.Get(), nullptr);
}

// The portal's node stays live until the end of the frame: a second contact before then releases
// nothing more.
TEST_F(SoldierPortalTest, TwoCharactersEnteringInOneStepReleaseOneBatch) {
  Load("", "," + Walker("Twin", "Player"));
  Steps(kPastTheCopy);
  WalkIn("Player");
  WalkIn("Twin");
  Steps(1);
  EXPECT_EQ(Soldiers().size(), static_cast<std::size_t>(bridge->nbOfSoldier));
  EXPECT_EQ(HeavyPulses(), 1);
  EXPECT_EQ(portalNode.Get(), nullptr);
}

// The character's contact delivered again later in the same frame, after the physics phase (as a
// hook of the frame would), while the portal waits for its removal at the end of the frame.
TEST_F(SoldierPortalTest, TheContactAgainBeforeTheRemovalReleasesNothingMore) {
  Load();
  Steps(kPastTheCopy);
  Collider* character = w.engine().FindNode("Player")->GetComponent<Collider>();
  bool removalPending = false;
  w.engine().QueueUiAction([&] {
    SoldierPortal* p = portal.Get();
    removalPending = p && p->Node().MarkedForRemoval();
    if (p) p->OnContactBegin(*character);
  });
  WalkIn("Player");
  Steps(1);
  EXPECT_TRUE(removalPending) << "the second contact came before the removal";
  EXPECT_EQ(Soldiers().size(), static_cast<std::size_t>(bridge->nbOfSoldier));
  EXPECT_EQ(HeavyPulses(), 1);
  EXPECT_EQ(portalNode.Get(), nullptr);
}

TEST_F(SoldierPortalTest, ABridgeGoneBeforeTheCopyIsOneErrorAndTheSceneValueStays) {
  Load(R"(, "nbSoldier": 2)");
  Steps(1);
  w.engine().Destroy(bridge->Node());
  Steps(10);
  EXPECT_EQ(w.log.Count(LogLevel::Error, "SoldierPortal.bridge is empty"), 1);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(portal->nbSoldier, 2);
  WalkIn("Player");
  Steps(1);
  EXPECT_EQ(Soldiers().size(), 2u);
}

TEST_F(SoldierPortalTest, ASceneWithoutTheBridgeFailsToLoad) {
  SceneBuilder builder(w.engine());
  std::string text = Portal("");
  text.replace(text.find(R"("bridge": "bridge")"), 18, R"("nbSoldier": 1)");
  std::string error;
  EXPECT_FALSE(ReadSceneText(builder, R"({"nodes": [)" + text + "]}", "Portal.json", error));
  EXPECT_NE(error.find("required reference SoldierPortal.bridge is empty"), std::string::npos)
      << error;
}

// Without its template the portal cannot release: one error, no soldier, and the portal stays,
// spent.
TEST_F(SoldierPortalTest, WithoutASoldierTemplateOneErrorAndNothingReleased) {
  Load(R"(, "nbSoldier": 2)", "", /*withTemplate=*/false);
  Steps(1);
  WalkIn("Player");
  Steps(1);
  EXPECT_EQ(w.log.Count(LogLevel::Error, "SoldierPortal.soldierTemplate is empty"), 1);
  EXPECT_EQ(Soldiers().size(), 0u);
  EXPECT_EQ(HeavyPulses(), 1);
  WalkOut("Player");
  Steps(5);
  WalkIn("Player");
  Steps(5);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(HeavyPulses(), 0);
  EXPECT_NE(portalNode.Get(), nullptr);
}

}  // namespace
