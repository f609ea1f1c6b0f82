#pragma once
// The rounds that the purchases' kill test and its child process share: the keys, the amounts
// and where a store's rounds stand.
//
// The child plays rounds of three operations, each made in a frame of its own after a restock
// frame that grants what it needs and counts itself in a key of its own:
//   bricks    the restock grants broken bricks (Item0) and adds them to its granted count; the
//             brick market's button turns them into bricks (Item1), five for one.
//   portal    the restock grants the 150 bricks of the portal and sets "PortalIron" = 0; the
//             portal market's button pays them and sets "PortalIron" = 1.
//   delivery  the restock grants one iron (Item4) and puts building 0 one unit short of its
//             need ("BuildingQuantity0" = need - 1, "Building0" = 0, "BuildingDeploy1" = 0);
//             the last delivery takes the iron, builds building 0 and deploys building 1.

#include <string>

#include "game/flow/progress_keys.h"
#include "game/resources/ressource_manager.h"

namespace PurchaseKill {

enum Operation : int { kNone = 0, kBricks = 1, kPortal = 2, kDelivery = 3 };

// The operation the last restock prepared.
inline constexpr const char* kPreparedKey = "KillPrepared";
// Restocks of each operation so far.
inline constexpr const char* kBrickRoundsKey = "KillBrickRounds";
inline constexpr const char* kPortalRoundsKey = "KillPortalRounds";
inline constexpr const char* kDeliveryRoundsKey = "KillDeliveryRounds";
// Broken bricks granted so far.
inline constexpr const char* kGrantedKey = "KillGrantedBrokenBricks";

inline constexpr int kBrickPrice = 5;     // broken bricks a brick
inline constexpr int kPortalPrice = 150;  // bricks
inline constexpr int kNeed = 3;           // iron that building 0 needs

// The inventory's keys.
inline const std::string kBrokenBrickKey = ProgressKeys::Item(RessourceManager::BROKEN_BRICK);
inline const std::string kBrickKey = ProgressKeys::Item(RessourceManager::BRICK);
inline const std::string kIronKey = ProgressKeys::Item(RessourceManager::IRON);

// The broken bricks granted in brick round `round` (from 1): from 5 to 39 and mostly no
// multiple of five, so that remainders carry over from round to round.
inline int BrokenBricksOfRound(int round) {
  return kBrickPrice * (1 + round % 7) + round % 5;
}

// Where a store's rounds stand.
struct Progress {
  Operation prepared = kNone;  // what the last restock prepared (kNone: nothing yet)
  bool made = true;            // whether that operation has been made
  int rounds[4] = {};          // restocks of each operation

  // Operations of the kind `op` made.
  int Made(Operation op) const { return rounds[op] - (prepared == op && !made ? 1 : 0); }
  // The frames that changed the rounds: restocks and operations made.
  int Frames() const {
    int frames = 0;
    for (Operation op : {kBricks, kPortal, kDelivery}) frames += rounds[op] + Made(op);
    return frames;
  }
};

// Reads the rounds from a store through `get(key)` (0 for a key it lacks). An operation is made
// when what it changes says so: the broken bricks below five, "PortalIron" 1, building 0 built.
template <class Get>
Progress ProgressOf(const Get& get) {
  Progress p;
  p.prepared = static_cast<Operation>(get(kPreparedKey));
  p.rounds[kBricks] = static_cast<int>(get(kBrickRoundsKey));
  p.rounds[kPortal] = static_cast<int>(get(kPortalRoundsKey));
  p.rounds[kDelivery] = static_cast<int>(get(kDeliveryRoundsKey));
  if (p.prepared == kBricks) p.made = get(kBrokenBrickKey) < kBrickPrice;
  if (p.prepared == kPortal) p.made = get(ProgressKeys::kPortalIron) == 1;
  if (p.prepared == kDelivery) p.made = get(ProgressKeys::Building(0)) == 1;
  return p;
}

}  // namespace PurchaseKill
