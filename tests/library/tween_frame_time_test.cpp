// Tweens step by the frame time wherever they are started: one started in a contact hook or in
// a physics-step hook moves exactly like the same tween started in a per-frame hook of that
// frame, although the delta time reads the step length inside the physics phase.

#include <string>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "tests/library/tween_fixture.h"

namespace {

using QuentoUtilities::Quento;
using namespace tween_test;

const Vec3 kFrom(0, 5, 0), kTo(3, 5, 0);
constexpr float kFlight = 0.3f;

// Starts the flight of `flyer` once, and remembers the frame.
struct Launcher {
  SceneNode* flyer = nullptr;
  long frame = -1;
  void Launch() {
    if (frame >= 0) return;
    frame = Time::FrameCount();
    Quento::Position(flyer, kTo, kFlight);
  }
};

// The pickup: a trigger that drifts towards the player every frame and launches at the first
// contact.
struct Pickup : Script {
  Launcher launcher;
  void OnFrame() override { Node().SetPosition(Node().Position() + Vec3(-0.1f, 0, 0)); }
  void OnContactBegin(Collider&) override { launcher.Launch(); }
};

// The player: a kinematic body that walks towards the pickup in each physics step and launches
// in its first step.
struct Player : Script {
  Launcher launcher;
  void OnPhysicsStep() override {
    Node().SetPosition(Node().Position() + Vec3(0.5f, 0, 0));
    launcher.Launch();
  }
};

// Launches from its per-frame hook in the frame the pickup met the player.
struct Watcher : Script {
  Launcher launcher;
  const Launcher* contact = nullptr;
  void OnFrame() override {
    if (contact->frame == Time::FrameCount()) launcher.Launch();
  }
};

class TweenFrameTime : public ::testing::Test {
 protected:
  SceneNode& Flyer(const std::string& name) {
    SceneNode& n = w.engine().CreateNode(name);
    n.SetPosition(kFrom);
    return n;
  }

  TestWorld w;
};

TEST_F(TweenFrameTime, StartedInAContactOrAStepHookItMovesAsFromAPerFrameHook) {
  // A trigger box on [1, 2] drifting left, a solid sphere of radius 0.25 at 0.5 walking right:
  // they meet in the first physics step, that of frame 2.
  SceneNode& pickupNode = w.engine().CreateNode("Pickup");
  pickupNode.SetPosition({1.5f, 0, 0});
  auto& box = pickupNode.AddComponent<BoxCollider>();
  box.SetSize({1, 1, 1});
  box.SetTrigger(true);
  Pickup& pickup = pickupNode.AddComponent<Pickup>();
  pickup.launcher.flyer = &Flyer("FromContact");

  SceneNode& playerNode = w.engine().CreateNode("Player");
  playerNode.SetPosition({0.5f, 0, 0});
  playerNode.AddComponent<SphereCollider>().SetRadius(0.25f);
  playerNode.AddComponent<Rigidbody>().SetKinematic(true);
  Player& player = playerNode.AddComponent<Player>();
  player.launcher.flyer = &Flyer("FromStep");

  Watcher& watcher = w.engine().CreateNode("Watcher").AddComponent<Watcher>();
  watcher.contact = &pickup.launcher;
  watcher.launcher.flyer = &Flyer("FromFrame");

  const SceneNode& fromContact = *pickup.launcher.flyer;
  const SceneNode& fromStep = *player.launcher.flyer;
  const SceneNode& fromFrame = *watcher.launcher.flyer;
  w.Steps(2);
  ASSERT_EQ(pickup.launcher.frame, 2);
  ASSERT_EQ(player.launcher.frame, 2);
  ASSERT_EQ(watcher.launcher.frame, 2);
  // The first step, inside the start call, advanced by one frame time of 1/60 s, not 0.02 s.
  EXPECT_NEAR(fromFrame.Position().x, 3 * kFrame / kFlight, 1e-5f);
  for (int frame = 2; frame <= 22; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_THAT(fromContact.Position(), Vec3Near(fromFrame.Position(), 0.0f));  // exactly the same
    EXPECT_THAT(fromStep.Position(), Vec3Near(fromFrame.Position(), 0.0f));
    w.Step();
  }
  EXPECT_THAT(fromFrame.Position(), Vec3Near(kTo, 0.0f));
  EXPECT_THAT(fromContact.Position(), Vec3Near(kTo, 0.0f));
  EXPECT_THAT(fromStep.Position(), Vec3Near(kTo, 0.0f));
}

}  // namespace
