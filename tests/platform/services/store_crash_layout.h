#pragma once
// The keys and amounts shared by the store's crash test and its child process.

#include <string>

namespace StoreCrash {
// Keys written by every frame of the "frames" mode.
inline constexpr int kFrameKeys = 8;
inline std::string FrameKey(int k) {
  return "K" + std::to_string(k);
}

// The "purchases" mode: Item0 + kPrice * Item1 stays kPurchaseTotal (Item0 reads as
// kPurchaseTotal while absent).
inline constexpr const char* kPaidKey = "Item0";
inline constexpr const char* kGrantedKey = "Item1";
inline constexpr int kPrice = 2;
inline constexpr int kPurchaseTotal = 2'000'000;
}  // namespace StoreCrash
