// The engine's modules: installed once, in their written order, never created behind a caller's
// back; the order of their frame hooks (input first, the store's commit last).

#include "platform/modules/engine_modules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/nav/navigation_module.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/scene_builder.h"
#include "platform/services/recording_analytics_sink.h"
#include "platform/services/settings_store.h"
#include "tests/support/test_world.h"

namespace {

// The engine's modules by kind, in the order their hooks run.
std::vector<std::string> Kinds(const Engine& engine) {
  std::vector<std::string> out;
  for (const auto& m : engine.Modules()) {
    const EngineModule* p = m.get();
    // The casts go by base type, so a RecordingAnalyticsSink counts as "analytics". A module that
    // matches none of them becomes "other" and makes the comparison fail instead of being passed
    // over.
    if (dynamic_cast<const InputModule*>(p))
      out.push_back("input");
    else if (dynamic_cast<const PhysicsWorld*>(p))
      out.push_back("physics");
    else if (dynamic_cast<const NavigationModule*>(p))
      out.push_back("navigation");
    else if (dynamic_cast<const SettingsStore*>(p))
      out.push_back("store");
    else if (dynamic_cast<const AnalyticsSink*>(p))
      out.push_back("analytics");
    else
      out.push_back("other");
  }
  return out;
}

struct Selection {
  const char* name;
  // A function, not a value: a sink from make_unique can be handed to one world only, and test
  // parameters have to be copyable. Each run builds fresh settings.
  std::function<ModuleSettings()> settings;
  std::vector<std::string> kinds;
};
// Found by the test library through the argument's type. Without it a failing case would be
// printed as raw bytes.
void PrintTo(const Selection& s, std::ostream* os) {
  *os << s.name;
}

class ModuleSelections : public testing::TestWithParam<Selection> {};

TEST_P(ModuleSelections, AreInstalledInTheWrittenOrder) {
  // The settings are built here, inside the test, so the sink is created for this world and moved
  // into it.
  TestWorld world({}, GetParam().settings());
  EXPECT_EQ(Kinds(world.engine()), GetParam().kinds);
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleSelections,
    testing::Values(
        Selection{"TheWorldsByDefault",
                  [] { return ModuleSettings{}; },
                  {"input", "physics", "navigation"}},
        Selection{"Everything",
                  [] {
                    // Fields left out keep their defaults, so input, physics and navigation are
                    // installed as well. The store and the sink come after them in the expected
                    // order.
                    return ModuleSettings{.store = "settings.db",
                                          .analytics = std::make_unique<RecordingAnalyticsSink>()};
                  },
                  {"input", "physics", "navigation", "store", "analytics"}},
        Selection{"PhysicsOnly",
                  [] { return ModuleSettings{.input = std::nullopt, .navigation = std::nullopt}; },
                  {"physics"}},
        Selection{"StoreAndAnalyticsOnly",
                  [] {
                    // The three default modules have to be switched off by name: nullopt for those
                    // that carry settings, false for physics, which is a plain switch.
                    return ModuleSettings{.input = std::nullopt,
                                          .physics = false,
                                          .navigation = std::nullopt,
                                          .store = "settings.db",
                                          .analytics = std::make_unique<RecordingAnalyticsSink>()};
                  },
                  {"store", "analytics"}},
        Selection{"None",
                  [] {
                    // An engine with no modules at all is a valid choice and must log no error
                    // either.
                    return ModuleSettings{
                        .input = std::nullopt, .physics = false, .navigation = std::nullopt};
                  },
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineModules, SettingsReachTheModules) {
  TestWorld world({}, {.input = InputSettings{.screenWidth = 800, .screenHeight = 600},
                       .navigation = NavMeshSettings{.maxTilesPerStep = 3},
                       .store = "progress.db"});
  EXPECT_EQ(Input::ScreenWidth(), 800);
  EXPECT_EQ(NavigationModule::Current()->Settings().maxTilesPerStep, 3);
  // The relative file name is taken from the world's temporary folder, which keeps the stores of
  // different tests apart.
  EXPECT_EQ(SettingsStore::Current()->File(), world.TempDir() / "progress.db");
}

TEST(EngineModules, ASecondInstallAddsNothingAndSaysSo) {
  TestWorld world;
  // This world has no store, so one that slipped in through the refused call would show up as a
  // fourth kind below.
  EXPECT_FALSE(InstallEngineModules(world.engine(), {.store = world.TempDir() / "s.db"}));
  EXPECT_EQ(Kinds(world.engine()), (std::vector<std::string>{"input", "physics", "navigation"}));
  EXPECT_EQ(world.log.CountContaining(LogLevel::Error, "has its modules already"), 1);
}

TEST(EngineModules, WithoutPhysicsCollidersBodiesAndQueriesSaySoAndNoneIsCreated) {
  TestWorld world({}, {.physics = false, .navigation = std::nullopt});
  const char* kNoPhysics = "This engine has no physics module";
  SceneNode& n = world.engine().CreateNode("n");
  n.AddComponent<BoxCollider>().SetSize({2, 2, 2});
  n.AddComponent<Rigidbody>();
  // One error for the collider and one for the body.
  EXPECT_EQ(world.log.CountContaining(LogLevel::Error, kNoPhysics), 2);
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 5.0f, ~0u).empty());
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast(Ray{{0, 5, 0}, {0, -1, 0}}, hit, 10.0f, ~0u, true));
  // The two queries add one error each and still return plain misses, so callers need no check of
  // their own.
  EXPECT_EQ(world.log.CountContaining(LogLevel::Error, kNoPhysics), 4);
  world.Steps(3);
  // Adding components, asking queries and running frames would each be a chance to create a
  // physics world on demand; none of them did.
  EXPECT_EQ(world.engine().Module<PhysicsWorld>(), nullptr);
  world.engine().Destroy(n);
  world.Step();
  // Still 4: neither the frames nor taking down the collider and the body complains again.
  EXPECT_EQ(world.log.CountLevel(LogLevel::Error), 4);
}

// Sets a key in its creation hook.
struct SetsOnCreate : Script {
  void OnCreate() override { SettingsStore::Current()->Set("Loaded", 1); }
};

TEST(EngineModules, TheStoreCommitsLastWithTheSetsOfASceneLoadsCreationHooks) {
  TestWorld world({}, {.store = "settings.db"});
  // Scene A is empty and only gives the engine somewhere to start. The set under test happens when
  // B is built.
  world.engine().SetBuildList({{.name = "A", .file = "", .build = [](SceneBuilder&) {}},
                               {.name = "B", .file = "", .build = [](SceneBuilder& b) {
                                  b.AddNode("setter").AddComponent<SetsOnCreate>();
                                }}});
  ASSERT_TRUE(world.engine().LoadScene("A"));
  // Queued so that the load runs inside the coming frame. Called directly, it would run the
  // creation hook before the frame, and the test would not show that the commit comes after a
  // load.
  world.engine().QueueUiAction([&] { world.engine().LoadScene("B"); });
  world.Step();
  ASSERT_EQ(world.engine().SceneName(), "B");
  // Nothing is left waiting after a single step, so the set made during the load went out in that
  // same frame and not in the next.
  EXPECT_FALSE(SettingsStore::Current()->HasPending());
  // Reads through a store opened on the file, so the value must have reached the disk and not just
  // the running store's memory.
  EXPECT_EQ(SettingsStore::Open(world.TempDir() / "settings.db")->Get("Loaded"), 1);
}

// Reads the pointer in each of its hooks.
struct PointerReader : Script {
  std::vector<std::string> reads;
  // Appends the hook's name and whether it saw the press, so one list holds both the order of the
  // hooks and what each one read.
  void Read(const char* where) {
    reads.push_back(std::string(where) + (Input::Pointer().wentDown ? " down" : " -"));
  }
  void OnFirstFrame() override { Read("first"); }
  void OnPhysicsStep() override { Read("step"); }
  void OnFrame() override { Read("frame"); }
  void OnAfterFrame() override { Read("after"); }
};

TEST(EngineModules, InputIsSampledOnceBeforeTheFirstHookOfTheFrame) {
  TestWorld world;
  PointerReader& r = world.engine().CreateNode("reader").AddComponent<PointerReader>();
  InputModule::Current()->QueuePointerDown({10, 10});
  world.Step(0.02f);
  world.Step(0.02f);
  // The first frame reads "down" in all four hooks: reading does not use the mark up, and the
  // first hook is not too early for it. In the second frame the mark is gone and "first" does not
  // run again. A step of 0.02 gives one physics step per frame.
  EXPECT_EQ(r.reads, (std::vector<std::string>{"first down", "step down", "frame down",
                                               "after down", "step -", "frame -", "after -"}));
}

}  // namespace
