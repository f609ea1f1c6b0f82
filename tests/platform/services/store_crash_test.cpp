// The progress store under SIGKILL: a child process runs engine frames that write to the store
// and is killed at random moments; after each kill the file must pass SQLite's integrity check
// and hold exactly the frames that had ended, never part of a frame.
//
// The kill moment is counted in the child's own frames, not in wall-clock time from its start:
// after a random number of reported frames, plus a random part of the last frame's length. So
// every kill lands among frames on any machine, however slowly the child starts.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "tests/platform/services/store_child.h"
#include "tests/platform/services/store_crash_layout.h"
#include "tests/support/test_world.h"

namespace {

constexpr int kKills = 40;
constexpr int kMaxFramesBeforeKill = 24;

// The store file as SQLite sees it after the kill.
struct Contents {
  std::string integrity;
  std::map<std::string, long long> values;
};

// Reads a copy of the store, so that the next child starts from the files exactly as the kill
// left them (opening them here would replay and remove the log).
Contents Inspect(const std::filesystem::path& file, const std::filesystem::path& scratch) {
  Contents c;
  std::error_code ec;
  std::filesystem::remove_all(scratch, ec);
  std::filesystem::create_directories(scratch);
  const auto copy = scratch / "copy.db";
  for (const char* suffix : {"", "-wal"}) {
    std::filesystem::path from = file;
    from += suffix;
    std::filesystem::path to = copy;
    to += suffix;
    if (std::filesystem::exists(from, ec)) std::filesystem::copy_file(from, to);
  }
  // A child killed before it created the file leaves nothing: an empty store.
  if (!std::filesystem::exists(copy, ec)) {
    c.integrity = "ok";
    return c;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(copy.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    c.integrity = "cannot open: " + std::string(db ? sqlite3_errmsg(db) : "no handle");
    sqlite3_close(db);
    return c;
  }
  sqlite3_stmt* q = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK &&
      sqlite3_step(q) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(q, 0);
    c.integrity = text ? reinterpret_cast<const char*>(text) : "";
  } else {
    c.integrity = sqlite3_errmsg(db);
  }
  sqlite3_finalize(q);
  q = nullptr;
  // A child killed before it made the table leaves none: an empty store.
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings", -1, &q, nullptr) == SQLITE_OK) {
    while (sqlite3_step(q) == SQLITE_ROW)
      c.values[reinterpret_cast<const char*>(sqlite3_column_text(q, 0))] =
          sqlite3_column_int64(q, 1);
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  return c;
}

long long ValueOr(const Contents& c, const std::string& key, long long fallback) {
  auto it = c.values.find(key);
  return it == c.values.end() ? fallback : it->second;
}

class StoreCrashTest : public ::testing::Test {
 protected:
  TestWorld w;
  std::filesystem::path file = w.TempDir() / "settings.db";
  std::mt19937 random{20261223};

  // Runs the helper in `mode` until it has reported a random number of frames, then kills it
  // a random part of a frame later. The last frame it reported (0: none) comes back.
  int RunAndKill(const char* mode, int kill) {
    StoreChild child(mode, file);
    const int frames = std::uniform_int_distribution<int>(1, kMaxFramesBeforeKill)(random);
    EXPECT_TRUE(child.WaitForReports(frames)) << "kill " << kill << ": the helper ended after "
                                              << child.Reports() << " of " << frames << " frames";
    const double part = std::uniform_real_distribution<double>(0.0, 1.0)(random);
    std::this_thread::sleep_for(std::chrono::microseconds(
        static_cast<long>(part * static_cast<double>(child.LastFrameMicros()))));
    EXPECT_TRUE(child.Kill()) << "kill " << kill << ": the helper did not run until killed";
    return child.LastFrame();
  }
};

TEST_F(StoreCrashTest, AKillLeavesExactlyTheFramesThatEnded) {
  int stored = 0;  // frame number the store held before the run
  for (int i = 0; i < kKills; ++i) {
    const int lastReported = RunAndKill("frames", i);
    if (HasFailure()) return;
    const Contents c = Inspect(file, w.TempDir() / "inspect");
    ASSERT_EQ(c.integrity, "ok") << "kill " << i;
    // Ended frames are at least the last reported one (or what was stored before); the frame
    // the kill hit may have committed before it could report.
    const int ended = std::max(stored, lastReported);
    const long long frame = ValueOr(c, StoreCrash::FrameKey(0), 0);
    EXPECT_TRUE(frame == ended || frame == ended + 1)
        << "kill " << i << ": store at frame " << frame << ", last ended " << ended;
    if (frame == 0) {
      EXPECT_TRUE(c.values.empty()) << "kill " << i << ": part of the first frame";
    } else {
      EXPECT_EQ(c.values.size(), static_cast<std::size_t>(StoreCrash::kFrameKeys)) << "kill " << i;
      for (int k = 0; k < StoreCrash::kFrameKeys; ++k)
        EXPECT_EQ(ValueOr(c, StoreCrash::FrameKey(k), -1), frame)
            << "kill " << i << ": key " << k << " is from another frame";
    }
    stored = static_cast<int>(frame);
  }
  EXPECT_GE(stored, kKills) << "fewer frames ended than kills: the kills prove little";
}

TEST_F(StoreCrashTest, AKillNeverSplitsAPurchase) {
  int stored = 0;  // purchases the store held before the run
  for (int i = 0; i < kKills; ++i) {
    const int lastReported = RunAndKill("purchases", i);
    if (HasFailure()) return;
    const Contents c = Inspect(file, w.TempDir() / "inspect");
    ASSERT_EQ(c.integrity, "ok") << "kill " << i;
    const long long paid = ValueOr(c, StoreCrash::kPaidKey, StoreCrash::kPurchaseTotal);
    const long long granted = ValueOr(c, StoreCrash::kGrantedKey, 0);
    EXPECT_EQ(paid + StoreCrash::kPrice * granted, StoreCrash::kPurchaseTotal)
        << "kill " << i << ": " << paid << " left, " << granted << " granted";
    const int ended = std::max(stored, lastReported);
    EXPECT_TRUE(granted == ended || granted == ended + 1)
        << "kill " << i << ": " << granted << " granted, last ended frame " << ended;
    stored = static_cast<int>(granted);
  }
  EXPECT_GE(stored, kKills) << "fewer purchases ended than kills: the kills prove little";
}

}  // namespace
