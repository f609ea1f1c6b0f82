/*
 * Steps a physics world and checks which contact hooks the scripts on touching nodes hear, and in
 * what order. Most tests move or change a node, run a step and compare the calls a ContactLog
 * gathered; taking them empties the log, so the next look shows new calls only. Tables of cases
 * cover which pairs qualify, changes made between steps, changes made by a hook during a dispatch,
 * and hooks that throw. The order in which nodes and scripts are created matters throughout,
 * because it decides who hears a call first.
 */
#include <cmath>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/physics/collider.h"
#include "platform/scene/scene_builder.h"
#include "tests/platform/physics/physics_fixture.h"
#include "tests/support/near.h"

namespace {

class Contacts : public PhysicsTest {
 protected:
  // A static trigger zone at the origin and a kinematic mover with a solid sphere far away.
  void SetUp() override {
    // Created before the mover, which makes the zone the older side: it hears each kind of call
    // first.
    zone = &Node("Zone", {0, 0, 0});
    zoneCollider = &Box(*zone, {2, 2, 2}, true);
    zoneLog = &zone->AddComponent<ContactLog>();
    mover = &Node("Mover", {10, 0, 0});
    moverCollider = &Sphere(*mover, 0.5f);
    // This is the one body of the pair, and without it the zone and the mover would not be
    // reported. Being kinematic, it stays where the tests put it.
    moverBody = &Body(*mover, true);
    moverLog = &mover->AddComponent<ContactLog>();
  }

  // The engine owns these objects. A test that destroys a node must not use the matching pointers
  // afterwards.
  SceneNode* zone = nullptr;
  BoxCollider* zoneCollider = nullptr;
  ContactLog* zoneLog = nullptr;
  SceneNode* mover = nullptr;
  SphereCollider* moverCollider = nullptr;
  Rigidbody* moverBody = nullptr;
  ContactLog* moverLog = nullptr;
};

TEST_F(Contacts, BeginAndContinueInTheFirstStepThenContinueThenEnd) {
  Step();
  EXPECT_EQ(zoneLog->Take(), Calls{});
  // The sphere now spans x 0 to 1, inside the zone's -1 to 1.
  mover->SetPosition({0.5f, 0, 0});
  Step();
  EXPECT_EQ(zoneLog->Take(), (Calls{"begin Mover", "continue Mover"}));
  EXPECT_EQ(moverLog->Take(), (Calls{"begin Zone", "continue Zone"}));
  Steps(3);
  EXPECT_EQ(zoneLog->Take(), (Calls{"continue Mover", "continue Mover", "continue Mover"}));
  // Drops the three continues, so that the next look at this log shows the end alone.
  moverLog->Take();
  mover->SetPosition({1.6f, 0, 0});  // sphere edge at 1.1: still 0.1 away
  Step();
  // The step that ends a contact sends no continue with it.
  EXPECT_EQ(zoneLog->Take(), (Calls{"end Mover"}));
  EXPECT_EQ(moverLog->Take(), (Calls{"end Zone"}));
  Step();
  EXPECT_EQ(zoneLog->Take(), Calls{});
}

TEST_F(Contacts, ContactsRunInsidePhysicsSteps) {
  mover->SetPosition({0, 0, 0});
  world.Step(0.01f);  // no whole step yet
  EXPECT_EQ(zoneLog->Take(), Calls{});
  // Two frames of 0.01 add up to one physics step of 0.02, and the contact is reported then.
  world.Step(0.01f);
  EXPECT_EQ(zoneLog->Take(), (Calls{"begin Mover", "continue Mover"}));
  // Holds two whole steps, with 0.01 left over for later frames.
  world.Step(0.05f);  // two steps
  EXPECT_EQ(zoneLog->Take(), (Calls{"continue Mover", "continue Mover"}));
}

TEST_F(Contacts, OnlyEnabledScriptsOnTheCollidersOwnNodeHear) {
  auto& second = zone->AddComponent<ContactLog>();
  second.SetEnabled(false);
  // The child has a log but no collider: contacts of the parent's collider are not passed down to
  // it.
  SceneNode& child = Node("ZoneChild", {0, 0, 0}, zone);
  auto& childLog = child.AddComponent<ContactLog>();
  mover->SetPosition({0, 0, 0});
  Step();
  EXPECT_EQ(zoneLog->Take(), (Calls{"begin Mover", "continue Mover"}));
  EXPECT_EQ(second.Take(), Calls{});
  EXPECT_EQ(childLog.Take(), Calls{});
}

// Which pairs are reported: at least one trigger, at least one side with a body on its node or
// an ancestor, and never two colliders under the same nearest body.
struct PairCase {
  const char* name;
  // A body here means a kinematic one on the node itself, so gravity cannot pull the spheres apart
  // during the step.
  bool aTrigger, aBody, bTrigger, bBody;
  bool bUnderA;  // B's node is a child of A's node
  bool reported;
  bool bodyOnBsParent = false;  // B's node is a child of a node with a body (and no collider)
};

void PrintTo(const PairCase& c, std::ostream* os) {
  *os << c.name;
}

// Builds its own two nodes for each row, since the zone and mover of the other fixture already fix
// which side has a trigger and a body.
class PairRules : public PhysicsTest, public testing::WithParamInterface<PairCase> {};

TEST_P(PairRules, ReportsOnlyQualifyingPairs) {
  const PairCase& c = GetParam();
  SceneNode& a = Node("A", {0, 0, 0});
  Sphere(a, 1, c.aTrigger);
  if (c.aBody) Body(a, true);
  SceneNode* bParent = c.bUnderA ? &a : nullptr;
  if (c.bodyOnBsParent) {
    bParent = &Node("Carrier", {0, 0, 0}, bParent);
    Body(*bParent, true);
  }
  SceneNode& b = Node("B", {0.5f, 0, 0}, bParent);
  // Writes the world position, so B ends up 0.5 from A's centre whatever its parent is. Two
  // spheres of radius 1 then overlap in every row, and the pair rules alone decide the outcome.
  b.SetPosition({0.5f, 0, 0});
  Sphere(b, 1, c.bTrigger);
  if (c.bBody) Body(b, true);
  auto& logA = a.AddComponent<ContactLog>();
  auto& logB = b.AddComponent<ContactLog>();
  Step();
  EXPECT_EQ(logA.Take(), c.reported ? (Calls{"begin B", "continue B"}) : Calls{});
  EXPECT_EQ(logB.Take(), c.reported ? (Calls{"begin A", "continue A"}) : Calls{});
}

// The two rows with B under A show the nearest-body rule. Without a body of its own B belongs to
// A's body and the pair is dropped; with one, the nearest bodies differ and the pair is reported.
INSTANTIATE_TEST_SUITE_P(
    Physics, PairRules,
    testing::Values(
        PairCase{"TriggerWithoutBodyAndSolidWithBody", true, false, false, true, false, true},
        PairCase{"TriggerWithBodyAndSolidWithout", true, true, false, false, false, true},
        PairCase{"TwoTriggersOneBody", true, false, true, true, false, true},
        PairCase{"TwoTriggersWithoutBodies", true, false, true, false, false, false},
        PairCase{"TwoSolidsWithBodies", false, true, false, true, false, false},
        PairCase{"SameBodyTriggerAndSolid", false, true, true, false, true, false},
        PairCase{"ChildWithItsOwnBody", false, true, true, true, true, true},
        PairCase{"TriggerAndSolidUnderABodyOnAnAncestor", true, false, false, false, false, true,
                 true},
        PairCase{"SolidAndTriggerUnderABodyOnAnAncestor", false, false, true, false, false, true,
                 true},
        PairCase{"TwoSolidsOneUnderABodyOnAnAncestor", false, false, false, false, false, false,
                 true}),
    [](const testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

// A change made while the zone and the mover overlap, and what each side hears in the two
// steps that follow.
struct ChangeCase {
  const char* name;
  // Takes the base fixture because MidContact is declared further down. The rows cast it back to
  // reach the accessors, which holds as MidContact is the one fixture that runs them.
  std::function<void(Contacts&)> change;
  // Rows list these in this order: both sides after the first step, then both sides after the
  // second.
  Calls zoneStep1, moverStep1, zoneStep2, moverStep2;
};

void PrintTo(const ChangeCase& c, std::ostream* os) {
  *os << c.name;
}

// Opens the fixture's protected members to the functions in the table, which are not members of
// it.
class MidContact : public Contacts, public testing::WithParamInterface<ChangeCase> {
 public:
  SceneNode& ZoneNode() { return *zone; }
  SceneNode& MoverNode() { return *mover; }
  BoxCollider& ZoneCollider() { return *zoneCollider; }
  SphereCollider& MoverCollider() { return *moverCollider; }
  Rigidbody& MoverBody() { return *moverBody; }
  Engine& GetEngine() { return world.engine(); }
};

TEST_P(MidContact, EachSideHearsWhatTheRulesSay) {
  const ChangeCase& c = GetParam();
  mover->SetPosition({0.5f, 0, 0});
  // Two steps put the begin in the past, so an unchanged contact would give a single continue per
  // step.
  Steps(2);
  zoneLog->Take();
  moverLog->Take();
  const Ref<ContactLog> zoneRef(zoneLog), moverRef(moverLog);  // the change may remove a node
  c.change(*this);
  Step();
  EXPECT_EQ(Take(zoneRef), c.zoneStep1) << "zone, first step";
  EXPECT_EQ(Take(moverRef), c.moverStep1) << "mover, first step";
  Step();
  EXPECT_EQ(Take(zoneRef), c.zoneStep2) << "zone, second step";
  EXPECT_EQ(Take(moverRef), c.moverStep2) << "mover, second step";
}

// The "Again" lists describe a contact that restarts: a new begin in the same step as a continue,
// with no end before it.
const Calls kNone{};
const Calls kContinueMover{"continue Mover"};
const Calls kContinueZone{"continue Zone"};
const Calls kAgainMover{"begin Mover", "continue Mover"};
const Calls kAgainZone{"begin Zone", "continue Zone"};

// A side whose collider or node was switched off or destroyed hears nothing, while the other side
// gets one end. When the zone turns solid both colliders are still enabled, so both hear the end.
// Making the mover a trigger as well changes nothing, since one trigger and one body are still
// there.
INSTANTIATE_TEST_SUITE_P(
    Physics, MidContact,
    testing::Values(
        ChangeCase{"Nothing", [](Contacts&) {}, kContinueMover, kContinueZone, kContinueMover,
                   kContinueZone},
        ChangeCase{
            "DisableMoverCollider",
            [](Contacts& t) { static_cast<MidContact&>(t).MoverCollider().SetEnabled(false); },
            {"end Mover"},
            kNone,
            kNone,
            kNone},
        ChangeCase{
            "DisableZoneCollider",
            [](Contacts& t) { static_cast<MidContact&>(t).ZoneCollider().SetEnabled(false); },
            kNone,
            {"end Zone"},
            kNone,
            kNone},
        ChangeCase{"DeactivateMoverNode",
                   [](Contacts& t) { static_cast<MidContact&>(t).MoverNode().SetActive(false); },
                   {"end Mover"},
                   kNone,
                   kNone,
                   kNone},
        ChangeCase{"RemoveMoverNode",
                   [](Contacts& t) {
                     auto& m = static_cast<MidContact&>(t);
                     m.GetEngine().Destroy(m.MoverNode());
                   },
                   {"end Mover"},
                   kNone,
                   kNone,
                   kNone},
        ChangeCase{"RemoveZoneNode",
                   [](Contacts& t) {
                     auto& m = static_cast<MidContact&>(t);
                     m.GetEngine().Destroy(m.ZoneNode());
                   },
                   kNone,
                   {"end Zone"},
                   kNone,
                   kNone},
        ChangeCase{"RemoveTheBodyItReliedOn",
                   [](Contacts& t) {
                     // The mover keeps its collider, yet the end reaches the zone alone.
                     static_cast<MidContact&>(t).MoverNode().RemoveComponent<Rigidbody>();
                   },
                   {"end Mover"},
                   kNone,
                   kNone,
                   kNone},
        ChangeCase{
            "ZoneBecomesSolid",
            [](Contacts& t) { static_cast<MidContact&>(t).ZoneCollider().SetTrigger(false); },
            {"end Mover"},
            {"end Zone"},
            kNone,
            kNone},
        ChangeCase{
            "MoverBecomesTriggerToo",
            [](Contacts& t) { static_cast<MidContact&>(t).MoverCollider().SetTrigger(true); },
            kContinueMover, kContinueZone, kContinueMover, kContinueZone},
        ChangeCase{"ZoneSizeWritten",
                   [](Contacts& t) {
                     // Writing the shape restarts the contact even though the two still overlap:
                     // the zone now reaches x 0.9 and the sphere starts at 0.
                     static_cast<MidContact&>(t).ZoneCollider().SetSize({1.8f, 2, 2});
                   },
                   kAgainMover, kAgainZone, kContinueMover, kContinueZone},
        ChangeCase{"MoverCentreWritten",
                   [](Contacts& t) {
                     // The sphere moves to x 0.1 to 1.1 and still overlaps, so the restart comes
                     // from the write and not from a gap.
                     static_cast<MidContact&>(t).MoverCollider().SetCenter({0.1f, 0, 0});
                   },
                   kAgainMover, kAgainZone, kContinueMover, kContinueZone},
        ChangeCase{
            "MoverRadiusWritten",
            [](Contacts& t) { static_cast<MidContact&>(t).MoverCollider().SetRadius(0.45f); },
            kAgainMover, kAgainZone, kContinueMover, kContinueZone},
        ChangeCase{"TagChanged",
                   [](Contacts& t) { static_cast<MidContact&>(t).MoverNode().SetTag("Player"); },
                   kContinueMover, kContinueZone, kContinueMover, kContinueZone}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST_F(Contacts, ReenablingGivesAFreshBegin) {
  mover->SetPosition({0.5f, 0, 0});
  Step();
  zoneLog->Take();
  moverLog->Take();
  moverCollider->SetEnabled(false);
  Step();
  EXPECT_EQ(zoneLog->Take(), (Calls{"end Mover"}));
  // The disabled side is not told of the end; it learns of the contact again through the new begin
  // below.
  EXPECT_EQ(moverLog->Take(), Calls{});
  moverCollider->SetEnabled(true);
  Step();
  EXPECT_EQ(zoneLog->Take(), (Calls{"begin Mover", "continue Mover"}));
  EXPECT_EQ(moverLog->Take(), (Calls{"begin Zone", "continue Zone"}));
}

TEST_F(Contacts, PairsOverlappingAtActivationOrInstantiationBeginAtTheNextStep) {
  mover->SetPosition({0.5f, 0, 0});
  zone->SetActive(false);
  // An inactive zone takes no part, although the mover already stands inside it.
  Step();
  EXPECT_EQ(moverLog->Take(), Calls{});
  zone->SetActive(true);
  Step();
  EXPECT_EQ(moverLog->Take(), (Calls{"begin Zone", "continue Zone"}));

  SceneBuilder builder(world.engine());
  // Nodes made through the builder stay out of the scene until Commit, so this trigger can overlap
  // the mover for a step without being reported.
  SceneNode& late = builder.AddNode("Late");
  late.SetPosition({0.5f, 0, 0});
  late.AddComponent<SphereCollider>().SetTrigger(true);
  Step();
  EXPECT_EQ(moverLog->Take(), (Calls{"continue Zone"}));  // not in the scene yet
  builder.Commit();
  Step();
  // The contact already running comes first, then the new one with its begin and continue.
  EXPECT_EQ(moverLog->Take(), (Calls{"continue Zone", "begin Late", "continue Late"}));
}

TEST_F(Contacts, DispatchFollowsTheOrderInWhichPairsBegan) {
  SceneNode& early = Node("Early", {20, 0, 0});  // created first, met second
  Box(early, {2, 2, 2}, true);
  mover->SetPosition({0.5f, 0, 0});
  Step();
  early.SetPosition({0.5f, 0, 0});
  Step();
  // Holds the calls of two steps: the first two belong to the step before the early zone arrived.
  EXPECT_EQ(moverLog->Take(), (Calls{"begin Zone", "continue Zone", "continue Zone", "begin Early",
                                     "continue Early"}));
  Step();
  EXPECT_EQ(moverLog->Take(), (Calls{"continue Zone", "continue Early"}));
}

// Zones made in one order and met in the other: their pairs are dispatched in the order they
// began, whatever the order the colliders were made in.
TEST_F(Contacts, DispatchOrderIsTheBeginOrderNotTheCreationOrder) {
  SceneNode& last = Node("Last", {20, 0, 0});  // made after the zone, met first
  Box(last, {2, 2, 2}, true);
  SceneNode& wide = Node("Wide", {0, 0, 0});
  // Starts the contact with "Last" first, away from the zone at the origin.
  mover->SetPosition({20, 0, 0});
  Step();
  mover->SetPosition({0.5f, 0, 0});  // in the zone now, still in "Last" (moved along)
  // Moves along with the mover, so its contact continues while the one with the zone begins.
  last.SetPosition({0.5f, 0, 0});
  Step();
  Box(wide, {2, 2, 2}, true);  // made last of all, met last
  Step();
  // Throws away the begins, leaving a step of continues alone to show the order. Creation order
  // would have put the zone before "Last".
  moverLog->Take();
  Step();
  EXPECT_EQ(moverLog->Take(), (Calls{"continue Last", "continue Zone", "continue Wide"}));
}

// A scene whose nodes overlap when it is loaded reports its pairs at the next step.
TEST_F(Contacts, PairsOverlappingWhenASceneLoadsBeginAtTheNextStep) {
  world.engine().SetBuildList({{"Overlapping", "", [](SceneBuilder& b) {
                                  SceneNode& z = b.AddNode("LoadedZone");
                                  auto& box = z.AddComponent<BoxCollider>();
                                  box.SetSize({2, 2, 2});
                                  box.SetTrigger(true);
                                  z.AddComponent<ContactLog>();
                                  SceneNode& m = b.AddNode("LoadedMover");
                                  m.SetPosition({0.5f, 0, 0});
                                  m.AddComponent<SphereCollider>();
                                  m.AddComponent<Rigidbody>().SetKinematic(true);
                                }}});
  world.engine().LoadScene(0);
  auto* log = world.engine().FindNode("LoadedZone")->GetComponent<ContactLog>();
  // Loading does not send contacts by itself, even though the nodes already overlap.
  EXPECT_EQ(log->Take(), Calls{});
  Step();
  EXPECT_EQ(log->Take(), (Calls{"begin LoadedMover", "continue LoadedMover"}));
}

// Instantiates many overlapping colliders in its first begin.
struct Spawner : Script {
  // Kept across calls, so a second begin finds the loop finished and spawns nothing more.
  int count = 0;
  void OnContactBegin(Collider&) override {
    for (; count < 300; ++count) {
      SceneNode& n = Node().GetEngine().CreateNode("Spawned");
      n.SetPosition({0.5f, 0, 0});
      n.AddComponent<SphereCollider>().SetTrigger(true);
    }
  }
};

// Colliders made inside a dispatch take no part in it (however many the world then holds) and
// begin at the next step.
TEST_F(Contacts, CollidersMadeDuringADispatchBeginAtTheNextStep) {
  // The spawned triggers have no body and neither has the zone, so they pair with the mover alone.
  zone->AddComponent<Spawner>();
  mover->SetPosition({0.5f, 0, 0});
  Step();
  EXPECT_EQ(zoneLog->Take(), (Calls{"begin Mover", "continue Mover"}));
  EXPECT_EQ(moverLog->Take(), (Calls{"begin Zone", "continue Zone"}));
  Step();
  EXPECT_EQ(zoneLog->Take(), Calls{"continue Mover"});
  const Calls calls = moverLog->Take();
  // One continue for the zone, then a begin and a continue for each of the 300 spawned triggers:
  // 601 calls.
  ASSERT_EQ(calls.size(), 1u + 2u * 300u);
  EXPECT_EQ(calls[0], "continue Zone");
  EXPECT_EQ(calls[1], "begin Spawned");
  EXPECT_EQ(calls[2], "continue Spawned");
}

// Picks up whatever it touches, on begin and on continue alike.
struct Picker : Script {
  int picked = 0;
  void Pick(Collider& other) {
    ++picked;
    // Destroying marks the node at once but removes it later, so the collider passed in remains
    // usable for the rest of this hook.
    other.Node().GetEngine().Destroy(other.Node());
  }
  void OnContactBegin(Collider& other) override { Pick(other); }
  void OnContactContinue(Collider& other) override { Pick(other); }
};

TEST_F(Contacts, TwoQueuedReportsOfOnePieceInOneStepGiveOneCall) {
  auto& picker = mover->AddComponent<Picker>();
  SceneNode& piece = Node("Piece", {10, 0, 0});
  Sphere(piece, 0.3f, true);
  // Hands its calls over as it is destroyed, because the log itself cannot be read once the piece
  // is gone.
  struct PieceLog : ContactLog {
    Calls* out = nullptr;
    ~PieceLog() override { *out = calls; }
  };
  // The starting text would remain if the log were not destroyed, so the empty list checked below
  // proves both the removal and the silence.
  Calls pieceCalls{"not removed"};
  piece.AddComponent<PieceLog>().out = &pieceCalls;
  Step();
  // The begin picks the piece and marks it for removal, so the continue queued in the same step is
  // skipped and the count stays at 1.
  EXPECT_EQ(picker.picked, 1);
  EXPECT_EQ(pieceCalls, Calls{});  // its own begin came after the pick: skipped
  Steps(2);
  EXPECT_EQ(picker.picked, 1);
  EXPECT_EQ(world.engine().FindNode("Piece"), nullptr);
}

// Disables the zone's collider when it begins touching anything.
struct Disabler : Script {
  Ref<Collider> target;
  void OnContactBegin(Collider&) override {
    // The reference gives null once its target is gone, so the hook then does nothing.
    if (auto* c = target.Get()) c->SetEnabled(false);
  }
};

TEST_F(Contacts, ACallIsSkippedWhenASideWasDisabledSinceTheSnapshot) {
  // Attached after the mover's log, which therefore still hears the begin before the zone's
  // collider is switched off.
  auto& d = mover->AddComponent<Disabler>();
  d.target = zoneCollider;
  mover->SetPosition({0.5f, 0, 0});
  Step();
  // The zone (older) hears the begin first, then the mover's log, then its disabler; both
  // continues are skipped.
  EXPECT_EQ(zoneLog->Take(), (Calls{"begin Mover"}));
  EXPECT_EQ(moverLog->Take(), (Calls{"begin Zone"}));
  Step();
  EXPECT_EQ(zoneLog->Take(), Calls{});
  // The mover is still enabled and gets the end in the following step; the disabled zone does not.
  EXPECT_EQ(moverLog->Take(), (Calls{"end Zone"}));
}

// A change made by the first script of one side in its first hook (the zone's or the mover's
// begin) and what the logs after it hear in the rest of that dispatch: a call is skipped once
// either side's collider was disabled, its node deactivated or marked for removal, or the
// script itself disabled or removed.
struct DispatchChangeCase {
  const char* name;
  bool actorOnMover;  // the acting script is the mover's first (else the zone's)
  std::function<void(SceneNode& zone, SceneNode& mover)> change;
  // What the two logs are expected to hold for the whole dispatch, the begin included.
  Calls zone, mover;
};

// Runs a change once, in its first contact hook.
struct Actor : Script {
  std::function<void()> act;
  void OnContactBegin(Collider&) override {
    // Empties the member before running the change, so it runs once. The function being run is
    // then a temporary, which stays alive even if the change destroys this script.
    if (act) std::exchange(act, nullptr)();
  }
};

void PrintTo(const DispatchChangeCase& c, std::ostream* os) {
  *os << c.name;
}

// Creates its own nodes because the acting script has to be attached before the log on its node,
// and the shared fixture attaches its logs during set-up.
class MidDispatch : public PhysicsTest, public testing::WithParamInterface<DispatchChangeCase> {};

TEST_P(MidDispatch, LaterCallsOfTheDispatchSeeTheChange) {
  const DispatchChangeCase& c = GetParam();
  SceneNode& zone = Node("Zone", {0, 0, 0});  // older: hears each kind of call first
  Box(zone, {2, 2, 2}, true);
  SceneNode& mover = Node("Mover", {10, 0, 0});
  Sphere(mover, 0.5f);
  Body(mover, true);
  // Scripts on a node are called in the order they were attached, so the change is made before the
  // log beside it hears the same begin.
  auto& actor = (c.actorOnMover ? mover : zone).AddComponent<Actor>();
  actor.act = [&] { c.change(zone, mover); };
  // The logs may be removed by the change: they write to lists kept here.
  Calls zoneCalls, moverCalls;
  zone.AddComponent<ContactLog>().out = &zoneCalls;
  mover.AddComponent<ContactLog>().out = &moverCalls;
  // The mover is still far away here. Both nodes are known to the physics world before they meet,
  // and the lists stay empty.
  Step();
  mover.SetPosition({0.5f, 0, 0});
  Step();
  EXPECT_EQ(zoneCalls, c.zone) << "zone";
  EXPECT_EQ(moverCalls, c.mover) << "mover";
}

void DisableCollider(SceneNode& n) {
  // Asking for the base class finds the zone's box and the mover's sphere alike.
  n.GetComponent<Collider>()->SetEnabled(false);
}
void DisableLog(SceneNode& n) {
  n.GetComponent<ContactLog>()->SetEnabled(false);
}
void RemoveLog(SceneNode& n) {
  n.RemoveComponent<ContactLog>();
}
void Remove(SceneNode& n) {
  n.GetEngine().Destroy(n);
}

// What an undisturbed dispatch gives each side, and what the zone keeps if the mover breaks the
// contact.
const Calls kBoth{"begin Mover", "continue Mover"};
const Calls kBothZone{"begin Zone", "continue Zone"};
const Calls kBeginOnly{"begin Mover"};

// The calls run: zone begin, mover begin, zone continue, mover continue, with the actor ahead of
// the log on its own side. A zone that breaks the contact in its begin therefore silences all four
// log calls. A mover that does so comes too late for the zone's begin, which leaves "begin Mover"
// and nothing else. Changes to a log affect that log alone, and the other side still hears both
// calls.
INSTANTIATE_TEST_SUITE_P(
    Physics, MidDispatch,
    testing::Values(
        DispatchChangeCase{"ZoneChangesNothing", false, [](SceneNode&, SceneNode&) {}, kBoth,
                           kBothZone},
        DispatchChangeCase{"MoverChangesNothing", true, [](SceneNode&, SceneNode&) {}, kBoth,
                           kBothZone},
        DispatchChangeCase{"ZoneDisablesItsCollider", false,
                           [](SceneNode& z, SceneNode&) { DisableCollider(z); }, kNone, kNone},
        DispatchChangeCase{"ZoneDisablesTheMoversCollider", false,
                           [](SceneNode&, SceneNode& m) { DisableCollider(m); }, kNone, kNone},
        DispatchChangeCase{"MoverDisablesItsCollider", true,
                           [](SceneNode&, SceneNode& m) { DisableCollider(m); }, kBeginOnly, kNone},
        DispatchChangeCase{"MoverDisablesTheZonesCollider", true,
                           [](SceneNode& z, SceneNode&) { DisableCollider(z); }, kBeginOnly, kNone},
        DispatchChangeCase{"ZoneDeactivatesItsNode", false,
                           [](SceneNode& z, SceneNode&) { z.SetActive(false); }, kNone, kNone},
        DispatchChangeCase{"ZoneDeactivatesTheMover", false,
                           [](SceneNode&, SceneNode& m) { m.SetActive(false); }, kNone, kNone},
        DispatchChangeCase{"MoverDeactivatesItsNode", true,
                           [](SceneNode&, SceneNode& m) { m.SetActive(false); }, kBeginOnly, kNone},
        DispatchChangeCase{"MoverDeactivatesTheZone", true,
                           [](SceneNode& z, SceneNode&) { z.SetActive(false); }, kBeginOnly, kNone},
        DispatchChangeCase{"ZoneRemovesItsNode", false, [](SceneNode& z, SceneNode&) { Remove(z); },
                           kNone, kNone},
        DispatchChangeCase{"ZoneRemovesTheMover", false,
                           [](SceneNode&, SceneNode& m) { Remove(m); }, kNone, kNone},
        DispatchChangeCase{"MoverRemovesItsNode", true, [](SceneNode&, SceneNode& m) { Remove(m); },
                           kBeginOnly, kNone},
        DispatchChangeCase{"MoverRemovesTheZone", true, [](SceneNode& z, SceneNode&) { Remove(z); },
                           kBeginOnly, kNone},
        DispatchChangeCase{"ZoneDisablesItsLog", false,
                           [](SceneNode& z, SceneNode&) { DisableLog(z); }, kNone, kBothZone},
        DispatchChangeCase{"ZoneDisablesTheMoversLog", false,
                           [](SceneNode&, SceneNode& m) { DisableLog(m); }, kBoth, kNone},
        DispatchChangeCase{"MoverDisablesItsLog", true,
                           [](SceneNode&, SceneNode& m) { DisableLog(m); }, kBoth, kNone},
        DispatchChangeCase{"MoverDisablesTheZonesLog", true,
                           [](SceneNode& z, SceneNode&) { DisableLog(z); }, kBeginOnly, kBothZone},
        DispatchChangeCase{"ZoneRemovesItsLog", false,
                           [](SceneNode& z, SceneNode&) { RemoveLog(z); }, kNone, kBothZone},
        DispatchChangeCase{"ZoneRemovesTheMoversLog", false,
                           [](SceneNode&, SceneNode& m) { RemoveLog(m); }, kBoth, kNone},
        DispatchChangeCase{"MoverRemovesItsLog", true,
                           [](SceneNode&, SceneNode& m) { RemoveLog(m); }, kBoth, kNone},
        DispatchChangeCase{"ZoneMovesTheMoverAway", false,
                           [](SceneNode&, SceneNode& m) {
                             // Moving a node does not cut the dispatch short: the calls were
                             // decided before it began, and the new position counts from the next
                             // step.
                             m.SetPosition({10, 0, 0});
                           },
                           kBoth, kBothZone},
        DispatchChangeCase{"MoverMovesTheZoneAway", true,
                           [](SceneNode& z, SceneNode&) {
                             z.SetPosition({10, 0, 0});
                           },
                           kBoth, kBothZone},
        DispatchChangeCase{"MoverRemovesTheZonesLog", true,
                           [](SceneNode& z, SceneNode&) { RemoveLog(z); }, kBeginOnly, kBothZone}),
    [](const testing::TestParamInfo<DispatchChangeCase>& info) {
      return std::string(info.param.name);
    });

// Attaches a log to each of the given nodes at its first begin.
struct Attacher : Script {
  // Held as references that can go null, so a node destroyed before the hook runs is passed over.
  std::vector<Ref<SceneNode>> nodes;
  std::vector<Ref<ContactLog>> logs;
  void OnContactBegin(Collider&) override {
    // Attaches once; a later begin must not add a second set of logs.
    if (!logs.empty()) return;
    for (auto& n : nodes)
      if (auto* node = n.Get()) logs.emplace_back(&node->AddComponent<ContactLog>());
  }
};

TEST_F(Contacts, ScriptsAttachedDuringADispatchHearTheNodesContactsFromTheNextStep) {
  // The zone hears its begin first; the logs then attached to both nodes miss the rest of that
  // dispatch, while the scripts that were there keep hearing it.
  auto& attacher = zone->AddComponent<Attacher>();
  attacher.nodes = {Ref<SceneNode>(zone), Ref<SceneNode>(mover)};
  mover->SetPosition({0.5f, 0, 0});
  Step();
  ASSERT_EQ(attacher.logs.size(), 2u);
  EXPECT_EQ(Take(attacher.logs[0]), Calls{});
  EXPECT_EQ(Take(attacher.logs[1]), Calls{});
  EXPECT_EQ(zoneLog->Take(), (Calls{"begin Mover", "continue Mover"}));
  EXPECT_EQ(moverLog->Take(), (Calls{"begin Zone", "continue Zone"}));
  Step();
  // The contact had already begun, so the new logs start with a continue and get no begin made up
  // for them.
  EXPECT_EQ(Take(attacher.logs[0]), Calls{"continue Mover"});
  EXPECT_EQ(Take(attacher.logs[1]), Calls{"continue Zone"});
  EXPECT_EQ(zoneLog->Take(), Calls{"continue Mover"});
}

TEST_F(Contacts, TheEndOfASweptColliderStillNamesIt) {
  mover->SetPosition({0.5f, 0, 0});
  Step();
  zoneLog->Take();
  // Set after the contact began, so the end must carry the node's later tag.
  mover->SetTag("Player");
  world.engine().Destroy(*mover);
  // Half a step: the node is removed at the end of the frame, but no physics step has run yet to
  // report the end.
  world.Step(0.01f);  // swept at the end of a frame without a physics step
  ASSERT_EQ(world.engine().FindNode("Mover"), nullptr);
  struct TagOfEnd : Script {
    std::string seen;
    void OnContactEnd(Collider& other) override { seen = other.Node().Tag(); }
  };
  auto& tag = zone->AddComponent<TagOfEnd>();
  // Completes the physics step, which sends the end for a collider that no longer exists in the
  // scene.
  world.Step(0.01f);
  EXPECT_EQ(zoneLog->Take(), (Calls{"end Mover"}));
  EXPECT_EQ(tag.seen, "Player");
  // The end is sent once, and the following step has nothing left to report.
  Step();
  EXPECT_EQ(zoneLog->Take(), Calls{});
}

// The stand-in named in the end of a destroyed collider has its node's pose, scale and shape
// as synced, also for a shape off the node's centre under a rotated, scaled parent.
TEST_F(Contacts, TheStandInOfASweptColliderHasItsPoseAndShape) {
  SceneNode& parent = Node("Carrier", {0.2f, 0, 0});
  // The turn and the scale make local and world values differ, so a pose or shape copied from the
  // wrong space would show.
  parent.SetRotation(Quat::Euler({0, 90, 0}));
  parent.SetLocalScale({2, 2, 2});
  SceneNode& child = Node("Offset", {0, 0, 0}, &parent);
  child.SetLocalPosition({0.1f, 0, 0.1f});
  auto& sphere = Sphere(child, 0.25f);
  sphere.SetCenter({0, 0.1f, 0.2f});
  // The zone has no body, so the child needs one for the contact to be reported.
  Body(child, true);
  Step();
  ASSERT_EQ(zoneLog->Take(), (Calls{"begin Offset", "continue Offset"}));
  // Copied now, because the node is gone by the time the end arrives.
  const Vec3 nodeAt = child.Position();
  const Quat turnedBy = child.Rotation();
  struct PoseOfEnd : Script {
    Vec3 at, scale, centre;
    Quat rotation;
    float radius = 0;
    void OnContactEnd(Collider& other) override {
      at = other.Node().Position();
      rotation = other.Node().Rotation();
      scale = other.Node().LossyScale();
      centre = other.Center();
      // The cast holds because the destroyed child's sphere is the one collider whose contact with
      // the zone ends here.
      radius = static_cast<SphereCollider&>(other).Radius();
    }
  };
  auto& seen = zone->AddComponent<PoseOfEnd>();
  // Destroying the parent takes the child and its collider with it.
  world.engine().Destroy(parent);
  world.Step(0.01f);  // swept at the end of a frame without a physics step
  world.Step(0.01f);
  EXPECT_EQ(zoneLog->Take(), (Calls{"end Offset"}));
  EXPECT_THAT(seen.at, Vec3Near(nodeAt, 1e-5f));
  EXPECT_THAT(seen.rotation, QuatNear(turnedBy));
  EXPECT_EQ(seen.scale, (Vec3{2, 2, 2}));
  EXPECT_EQ(seen.centre, (Vec3{0, 0.1f, 0.2f}));
  // The collider's own radius is kept, not the scaled one, which would be 0.5; the scale is
  // reported by the node.
  EXPECT_EQ(seen.radius, 0.25f);
}

TEST_F(Contacts, NodesMarkedForRemovalTakePartInNoFurtherContact) {
  mover->SetPosition({0.5f, 0, 0});
  // Marked before any step saw the overlap, so there is neither a begin nor an end to send.
  world.engine().Destroy(*mover);
  Step();
  EXPECT_EQ(zoneLog->Take(), Calls{});
}

// Throws from one contact hook, once.
struct Thrower : Script {
  std::string in;  // "begin", "continue" or "end"
  void OnContactBegin(Collider&) override { Throw("begin"); }
  void OnContactContinue(Collider&) override { Throw("continue"); }
  void OnContactEnd(Collider&) override { Throw("end"); }
  void Throw(const std::string& hook) {
    if (hook != in) return;
    // Cleared before throwing, so the script throws once and the error count below can be exact.
    in.clear();
    throw std::runtime_error("boom");
  }
};

struct ThrowCase {
  const char* in;
  const char* hook;
};
void PrintTo(const ThrowCase& c, std::ostream* os) {
  *os << c.hook;
}

class ContactHookErrors : public Contacts, public testing::WithParamInterface<ThrowCase> {};

TEST_P(ContactHookErrors, EndThatCallWithOneErrorAndTheDispatchCarriesOn) {
  zone->AddComponent<Thrower>().in = GetParam().in;
  // Together with the fixture's log, which was attached first, this puts a listener on both sides
  // of the thrower. Both must hear every call.
  auto& after = zone->AddComponent<ContactLog>();  // listed after the thrower
  mover->SetPosition({0.5f, 0, 0});
  Step();
  mover->SetPosition({10, 0, 0});
  Step();
  // The first step gives the begin and the continue, the second, with the mover gone, the end. The
  // list is the same whichever hook threw.
  const Calls zoneCalls{"begin Mover", "continue Mover", "end Mover"};
  EXPECT_EQ(zoneLog->Take(), zoneCalls);
  EXPECT_EQ(after.Take(), zoneCalls);
  EXPECT_EQ(moverLog->Take(), (Calls{"begin Zone", "continue Zone", "end Zone"}));
  // One error in all, and it names the script's type, the hook and the exception's text.
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 1);
  EXPECT_EQ(world.log.CountContaining(LogLevel::Error, std::string("Thrower.") + GetParam().hook +
                                                           " ended with an exception: boom"),
            1);
}

INSTANTIATE_TEST_SUITE_P(Physics, ContactHookErrors,
                         testing::Values(ThrowCase{"begin", "OnContactBegin"},
                                         ThrowCase{"continue", "OnContactContinue"},
                                         ThrowCase{"end", "OnContactEnd"}),
                         [](const testing::TestParamInfo<ThrowCase>& info) {
                           return std::string(info.param.hook);
                         });

TEST_F(Contacts, ASceneUnloadSendsNoEnds) {
  // Keeps the mover and its log across the load, while the zone is unloaded with its scene. Unlike
  // a destroyed node, an unloaded one causes no end.
  mover->SetSurviveSceneLoads(true);
  mover->SetPosition({0.5f, 0, 0});
  Step();
  moverLog->Take();
  world.engine().SetBuildList({{"Empty", "", [](SceneBuilder&) {}}});
  world.engine().LoadScene(0);
  Steps(2);
  EXPECT_EQ(moverLog->Take(), Calls{});
}

TEST_F(Contacts, FollowsTheNodesScaleAndCentre) {
  mover->SetPosition({2.0f, 0, 0});  // sphere reaches 1.5: outside the zone (edge 1)
  Step();
  EXPECT_EQ(zoneLog->Take(), Calls{});
  // Scaling doubles the half width from 1 to 2, past the sphere's near edge at 1.5.
  zone->SetLocalScale({2, 1, 1});  // zone edge at 2
  Step();
  EXPECT_EQ(zoneLog->Take(), (Calls{"begin Mover", "continue Mover"}));
  // With the scale back at 1 the zone would end at x 1 and miss the sphere, but the centre written
  // before the same step moves that edge to 1.8. The contact restarts with a begin and no end.
  zone->SetLocalScale({1, 1, 1});
  zoneCollider->SetCenter({0.8f, 0, 0});  // edge at 1.8
  Step();
  EXPECT_EQ(zoneLog->Take(), (Calls{"begin Mover", "continue Mover"}));
}

}  // namespace
