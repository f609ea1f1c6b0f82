// The home base's purchases and deliveries under SIGKILL: a child process plays them with the
// real game classes on a real store (purchase_kill_child.cpp: the markets' buttons pressed
// through the input, the last delivery to a building, restock frames between them) and is
// killed at random moments. After each kill the store passes SQLite's integrity check, holds
// every frame that had ended, and the keys each operation writes are all old or all new.
//
// As in the store's own crash test, the kill moment is counted in the child's reported frames
// plus a random part of the last frame's length, never in time from its start.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/game/construction/purchase_kill_layout.h"
#include "tests/platform/services/store_child.h"
#include "tests/platform/services/store_inspect.h"
#include "tests/support/test_world.h"

namespace {

using namespace PurchaseKill;

constexpr int kKills = 40;
constexpr int kMaxFramesBeforeKill = 24;

TEST(PurchaseKill, AKillNeverSplitsAPurchaseOrADelivery) {
  TestWorld w;
  const std::filesystem::path file = w.TempDir() / "settings.db";
  std::mt19937 random{20270111};
  Progress last;   // the rounds after the latest kill
  int stored = 0;  // and their frames
  for (int i = 0; i < kKills; ++i) {
    StoreChild child(PURCHASE_KILL_CHILD, {file.string()});
    ASSERT_EQ(child.KillAfterRandomFrames(random, kMaxFramesBeforeKill), "") << "kill " << i;
    const StoreContents c = InspectCopy(file, w.TempDir() / "inspect");
    ASSERT_EQ(c.integrity, "ok") << "kill " << i;
    const auto value = [&c](const std::string& key) { return c.ValueOr(key, 0); };
    const Progress p = last = ProgressOf(value);

    // Every frame that had ended is stored; the one the kill hit may have committed before it
    // could report.
    const int ended = std::max(stored, child.LastFrame());
    EXPECT_TRUE(p.Frames() == ended || p.Frames() == ended + 1)
        << "kill " << i << ": the store holds " << p.Frames() << " frames, last ended " << ended;
    stored = p.Frames();

    // The brick market pays five broken bricks a brick: what is owned of both adds up to the
    // broken bricks granted, the bricks of the portal's round set aside until they are paid,
    // which is exactly when "PortalIron" is 1.
    const long long portalIron = value(ProgressKeys::kPortalIron);
    const bool portalPaid = p.rounds[kPortal] == 0 || portalIron == 1;
    EXPECT_TRUE(portalIron == 0 || portalIron == 1)
        << "kill " << i << ": PortalIron " << portalIron;
    const long long heldForPortal = portalPaid ? 0 : kPortalPrice;
    const long long brokenBricks = value(kBrokenBrickKey), bricks = value(kBrickKey);
    EXPECT_EQ(brokenBricks + kBrickPrice * (bricks - heldForPortal), value(kGrantedKey))
        << "kill " << i << ": " << brokenBricks << " broken bricks and " << bricks
        << " bricks, of which " << heldForPortal << " for the portal with PortalIron "
        << portalIron;

    // The last delivery takes the round's iron exactly when it leaves building 0 with its need,
    // built, and building 1 deployed.
    if (p.rounds[kDelivery] > 0) {
      const bool built = value(ProgressKeys::Building(0)) == 1;
      EXPECT_EQ(value(ProgressKeys::BuildingQuantity(0)), built ? kNeed : kNeed - 1)
          << "kill " << i << ": building 0 " << (built ? "built" : "not built");
      EXPECT_EQ(value(ProgressKeys::BuildingDeploy(1)), built ? 1 : 0)
          << "kill " << i << ": building 0 " << (built ? "built" : "not built");
      EXPECT_EQ(value(kIronKey), built ? 0 : 1)
          << "kill " << i << ": iron left with building 0 " << (built ? "built" : "not built");
    } else {
      EXPECT_EQ(value(kIronKey), 0) << "kill " << i << ": iron before any delivery";
    }
    if (HasFailure()) return;
  }
  // The kills prove something only when they met many operations of each kind.
  const int made = last.Made(kBricks) + last.Made(kPortal) + last.Made(kDelivery);
  EXPECT_GE(made, kKills) << "operations made over the kills";
  const char* const names[] = {"", "brick purchases", "portal purchases", "last deliveries"};
  for (Operation op : {kBricks, kPortal, kDelivery})
    EXPECT_GE(last.Made(op), kKills / 4) << names[op] << " made over the kills";
}

}  // namespace
