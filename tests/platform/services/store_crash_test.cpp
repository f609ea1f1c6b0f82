// The progress store under SIGKILL: a child process runs engine frames that write to the store
// and is killed at random moments; after each kill the file must pass SQLite's integrity check
// and hold exactly the frames that had ended, never part of a frame.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <string>

#include "tests/platform/services/store_crash_layout.h"
#include "tests/support/test_world.h"

namespace {

constexpr int kKills = 40;
constexpr int kMaxDelayMs = 40;

// What one run of the child left: the last frame it reported as ended (0: none).
struct ChildRun {
  int lastReported = 0;
  bool killed = false;
};

// Starts the helper in `mode` on `file`, kills it after `delayMs` and collects its reports.
ChildRun RunAndKill(const char* mode, const std::filesystem::path& file, int delayMs) {
  ChildRun run;
  int fds[2];
  if (::pipe(fds) != 0) return run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    const std::string path = file.string();
    ::execl(STORE_CRASH_CHILD, STORE_CRASH_CHILD, mode, path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return run;
  }

  std::string received;
  char buffer[4096];
  // Reads while waiting, so a full pipe never holds the child still at the kill.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) > 0) {
      const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      received.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    received.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);

  // Only whole lines count: each was written in one call after its frame ended.
  const std::size_t end = received.rfind('\n');
  if (end != std::string::npos) {
    const std::size_t previous = end == 0 ? std::string::npos : received.rfind('\n', end - 1);
    const std::size_t begin = previous == std::string::npos ? 0 : previous + 1;
    run.lastReported = std::stoi(received.substr(begin, end - begin));
  }
  return run;
}

// The store file as SQLite sees it after the kill.
struct Contents {
  std::string integrity;
  std::map<std::string, long long> values;
};

Contents Inspect(const std::filesystem::path& file) {
  Contents c;
  // A child killed before it created the file leaves nothing: an empty store.
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    c.integrity = "ok";
    return c;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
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
  int Delay() { return std::uniform_int_distribution<int>(0, kMaxDelayMs)(random); }
};

TEST_F(StoreCrashTest, AKillLeavesExactlyTheFramesThatEnded) {
  int stored = 0;  // frame number the store held before the run
  for (int i = 0; i < kKills; ++i) {
    const ChildRun run = RunAndKill("frames", file, Delay());
    ASSERT_TRUE(run.killed) << "kill " << i << ": the helper did not run until killed";
    const Contents c = Inspect(file);
    ASSERT_EQ(c.integrity, "ok") << "kill " << i;
    // Ended frames are at least the last reported one (or what was stored before); the frame
    // the kill hit may have committed before it could report.
    const int ended = std::max(stored, run.lastReported);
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
  EXPECT_GT(stored, 0) << "no frame ever ended: the kills prove nothing";
}

TEST_F(StoreCrashTest, AKillNeverSplitsAPurchase) {
  int stored = 0;  // purchases the store held before the run
  for (int i = 0; i < kKills; ++i) {
    const ChildRun run = RunAndKill("purchases", file, Delay());
    ASSERT_TRUE(run.killed) << "kill " << i << ": the helper did not run until killed";
    const Contents c = Inspect(file);
    ASSERT_EQ(c.integrity, "ok") << "kill " << i;
    const long long paid = ValueOr(c, StoreCrash::kPaidKey, StoreCrash::kPurchaseTotal);
    const long long granted = ValueOr(c, StoreCrash::kGrantedKey, 0);
    EXPECT_EQ(paid + StoreCrash::kPrice * granted, StoreCrash::kPurchaseTotal)
        << "kill " << i << ": " << paid << " left, " << granted << " granted";
    const int ended = std::max(stored, run.lastReported);
    EXPECT_TRUE(granted == ended || granted == ended + 1)
        << "kill " << i << ": " << granted << " granted, last ended frame " << ended;
    stored = static_cast<int>(granted);
  }
  EXPECT_GT(stored, 0) << "no purchase ever ended: the kills prove nothing";
}

}  // namespace
