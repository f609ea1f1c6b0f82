// One writer per store: a second game on the same data dir reads the progress and stores none
// of its changes, so the two never overwrite each other; the lock dies with its holder.

#include <gtest/gtest.h>

#include "platform/services/settings_store.h"
#include "tests/platform/services/store_child.h"
#include "tests/platform/services/store_crash_layout.h"
#include "tests/support/test_world.h"

namespace {

class StoreLockTest : public ::testing::Test {
 protected:
  TestWorld w;
  std::filesystem::path file = w.TempDir() / "settings.db";
};

TEST_F(StoreLockTest, ASecondStoreOnTheSameFileReadsItAndStoresNothing) {
  auto first = SettingsStore::Open(file);
  first->Set("Item0", 4);
  {
    auto second = SettingsStore::Open(file);
    EXPECT_FALSE(second->Persistent());
    EXPECT_EQ(w.log.CountContaining(LogLevel::Warning, "is in use by another game"), 1);
    EXPECT_EQ(second->Get("Item0"), 4);
    second->Set("Item0", 9);
    second->Set("Item1", 9);
    EXPECT_EQ(second->Get("Item0"), 9) << "the second game plays on with its own values";
  }
  first->Set("Item3", 1);
  first.reset();
  auto after = SettingsStore::Open(file);
  EXPECT_TRUE(after->Persistent());
  EXPECT_EQ(after->Get("Item0"), 4);
  EXPECT_FALSE(after->HasKey("Item1"));
  EXPECT_EQ(after->Get("Item3"), 1);
}

TEST_F(StoreLockTest, AGameInAnotherProcessHoldsTheStoreUntilItIsKilled) {
  StoreChild child(STORE_CRASH_CHILD, {"frames", file.string()});
  ASSERT_TRUE(child.WaitForReports(3));
  {
    auto second = SettingsStore::Open(file);
    EXPECT_FALSE(second->Persistent());
    EXPECT_EQ(w.log.CountContaining(LogLevel::Warning, "is in use by another game"), 1);
    EXPECT_GE(second->Get(StoreCrash::FrameKey(0)), 3) << "the running game's progress is read";
  }
  ASSERT_TRUE(child.Kill());
  // The system released the killed game's lock: the next start writes.
  auto next = SettingsStore::Open(file);
  EXPECT_TRUE(next->Persistent());
  EXPECT_GE(next->Get(StoreCrash::FrameKey(0)), child.LastFrame());
  next->Set("Item0", 1);
  EXPECT_FALSE(next->HasPending());
}

}  // namespace
