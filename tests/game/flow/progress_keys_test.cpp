// The store keys as the game composes them: prefix and decimal index, no separator, no
// leading zeros.

#include "game/flow/progress_keys.h"

#include <gtest/gtest.h>

#include "game/resources/ressource_manager.h"

namespace {

// Checks that each key constant and key-building function yields the exact text under which
// progress is stored. Each row pairs a composed key with its literal, and one parameterized test
// compares them. A changed spelling would leave values saved under the old key unread.
struct Key {
  std::string composed;
  const char* expected;
};

class ProgressKey : public ::testing::TestWithParam<Key> {};

TEST_P(ProgressKey, IsComposedAsStored) {
  EXPECT_EQ(GetParam().composed, GetParam().expected);
}

// Item keys use the enumerator's number, so IRON_ORE gives "Item3" and renumbering the enum would
// change stored keys. The expected text also names the test, so it must be unique.
INSTANTIATE_TEST_SUITE_P(
    Keys, ProgressKey,
    ::testing::Values(Key{ProgressKeys::kLevelDisplay, "levelDisplay"},
                      Key{ProgressKeys::kVib, "Vib"}, Key{ProgressKeys::kAdditioner, "additioner"},
                      Key{ProgressKeys::kPortalIron, "PortalIron"},
                      Key{ProgressKeys::Building(3), "Building3"},
                      Key{ProgressKeys::Building(0), "Building0"},
                      Key{ProgressKeys::BuildingQuantity(2), "BuildingQuantity2"},
                      Key{ProgressKeys::BuildingDeploy(10), "BuildingDeploy10"},
                      Key{ProgressKeys::Item(RessourceManager::BROKEN_BRICK), "Item0"},
                      Key{ProgressKeys::Item(RessourceManager::BRICK), "Item1"},
                      Key{ProgressKeys::Item(RessourceManager::IRON_ORE), "Item3"},
                      Key{ProgressKeys::Item(RessourceManager::IRON), "Item4"}),
    [](const auto& info) { return std::string(info.param.expected); });

}  // namespace
