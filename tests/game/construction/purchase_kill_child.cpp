// Test helper for the purchases' kill test: plays the home base's purchases and deliveries with
// the real game classes, headless, on a store file until it is killed, and reports each ended
// frame on standard output as "frames micros" (StoreChild): the frames that changed the store's
// rounds so far (purchase_kill_layout.h) and how long the frame took.
//
//   purchase_kill_child FILE
//
// Each operation is made as a player makes it, in a frame of its own: the markets' buttons are
// pressed through the input, and the last delivery goes through Building::AddRessource, what
// the character's zone contact calls. A restock frame before each grants what it needs. The
// child carries on from where the store stands, so one file survives many kills; after a
// restart it first opens the panel of a purchase that is still to be made. Every eighth frame
// checkpoints the store inside the frame.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include "game/construction/building.h"
#include "game/resources/saturated_count.h"
#include "tests/game/construction/purchase_kill_layout.h"
#include "tests/game/support/building_chain.h"
#include "tests/game/support/market_scene.h"
#include "tests/platform/services/store_child_frames.h"

namespace {

using namespace PurchaseKill;

SettingsStore& Store() {
  return *SettingsStore::Current();
}

int Stored(const std::string& key) {
  return Store().Get(key, 0);
}

Building& Building0() {
  return *Engine::Current()->FindNode("Building0")->GetComponent<Building>();
}

// What a frame does when it presses no button.
enum class Work { kNone, kRestock, kShowPanel, kDeliver };

// Does the next frame's work for `operation` in its per-frame hook, so that the sets commit
// with the frame. A restock also opens the panel of a purchase, as entering its zone does.
class Rounds : public Script {
 public:
  Work work = Work::kNone;
  Operation operation = kNone;

  void OnFrame() override {
    const Work now = std::exchange(work, Work::kNone);
    if (now == Work::kDeliver) Building0().AddRessource();
    if (now == Work::kRestock) Restock();
    if (now == Work::kRestock || now == Work::kShowPanel) {
      if (operation == kBricks) UIManager::Instance()->ShowMarketBrickUI();
      if (operation == kPortal) UIManager::Instance()->ShowPortalMarket();
    }
  }

 private:
  // Grants `quantity` of `type` as a pick-up does: into the inventory, stored and shown.
  static void Grant(RessourceType type, int quantity) {
    PlayerInventory& inventory = *PlayerInventory::Instance();
    RessourceItem& item = *inventory.Find(type);
    item.quantity = SaturatedCount(std::int64_t{item.quantity} + quantity);
    inventory.UpdateUIText(true);
  }

  void Restock() const {
    if (operation == kBricks) {
      const int round = Stored(kBrickRoundsKey) + 1;
      Grant(RessourceManager::BROKEN_BRICK, BrokenBricksOfRound(round));
      Store().Set(kGrantedKey, Stored(kGrantedKey) + BrokenBricksOfRound(round));
      Store().Set(kBrickRoundsKey, round);
    } else if (operation == kPortal) {
      Grant(RessourceManager::BRICK, kPortalPrice);
      Store().Set(ProgressKeys::kPortalIron, 0);
      Store().Set(kPortalRoundsKey, Stored(kPortalRoundsKey) + 1);
    } else {
      Grant(RessourceManager::IRON, 1);
      Building& building = Building0();
      building.isBuild = false;
      building.ressourcesNeededs.front().actualQuantity = kNeed - 1;
      Store().Set(ProgressKeys::BuildingQuantity(0), kNeed - 1);
      Store().Set(ProgressKeys::Building(0), 0);
      Store().Set(ProgressKeys::BuildingDeploy(1), 0);
      Store().Set(kDeliveryRoundsKey, Stored(kDeliveryRoundsKey) + 1);
    }
    Store().Set(kPreparedKey, operation);
  }
};

// Whether the world came up, or goes on, without a test failure or an error in its log.
bool Clean(const GameWorld& world) {
  return !testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed() &&
         world.log.CountLevel(LogLevel::Error) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: purchase_kill_child FILE\n");
    return 2;
  }
  const std::filesystem::path file = std::filesystem::absolute(argv[1]);
  // A killed child never removes its temporary folders (the world's and the assets'): they are
  // made inside the test's folder, which goes with the test.
  const std::filesystem::path temp = file.parent_path() / "child-temp";
  std::filesystem::create_directories(temp);
  ::setenv("TMPDIR", temp.c_str(), 1);

  HomeAssets assets;
  GameWorld world(assets.dir, /*withAnalytics=*/true, file);
  if (!world.store().Persistent()) return 4;
  MarketScene scene(
      world, {.buildings = {{.index = 0, .needs = {{Quoted("IRON"), kNeed}}}, {.index = 1}}});
  Rounds& rounds = world.engine().CreateNode("Rounds").AddComponent<Rounds>();
  world.engine().CreateNode("Checkpointer").AddComponent<StoreChildFrames::Checkpointer>();
  if (!Clean(world)) return 5;

  const auto stored = [](const std::string& key) { return Stored(key); };
  // Runs until killed; the bound only stops a helper that was left behind.
  for (int i = 0; i < 1'000'000; ++i) {
    const Progress p = ProgressOf(stored);
    const Operation next = p.made ? static_cast<Operation>(p.prepared % 3 + 1) : p.prepared;
    const bool panelShown = next == kBricks   ? scene.Node("MarketBricks").ActiveSelf()
                            : next == kPortal ? scene.Node("MarketPortal").ActiveSelf()
                                              : false;
    rounds.operation = next;
    rounds.work = p.made              ? Work::kRestock
                  : next == kDelivery ? Work::kDeliver
                  : !panelShown       ? Work::kShowPanel
                                      : Work::kNone;
    StoreChildFrames::RunAndReport(
        [&] {
          if (rounds.work != Work::kNone)
            world.Step();
          else
            scene.Press(next == kBricks ? "BuyBricks" : "BuyPortal");
        },
        [&] { return ProgressOf(stored).Frames(); });
    if (!Clean(world)) return 6;
  }
  return 0;
}
