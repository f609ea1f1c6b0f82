// Where the store makes the disk wait: a commit only appends to SQLite's log and never syncs;
// copying the log back into the main file and starting it over (three syncs, milliseconds on a
// phone) happens on the checkpointer's thread, at scene loads and pauses and after a commit that
// filled the log, and at close.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "platform/scene/scene_builder.h"
#include "platform/services/settings_store.h"
#include "tests/platform/services/store_files.h"
#include "tests/platform/services/sync_tracking_vfs.h"
#include "tests/support/test_world.h"

namespace {

using StoreFiles::MainFileAlone;

class SetItem0 : public Script {
 public:
  int value = 0;
  void OnFrame() override { SettingsStore::Current()->Set("Item0", ++value); }
};

// Sets "Item0" in the frame's hook and "Item1" after it to the frame's number.
class FrameWriter : public Script {
 public:
  int frame = 0;
  void OnFrame() override { SettingsStore::Current()->Set("Item0", ++frame); }
  void OnAfterFrame() override { SettingsStore::Current()->Set("Item1", frame); }
};

// Runs `work` in the per-frame hook.
class FrameWork : public Script {
 public:
  std::function<void()> work;
  void OnFrame() override {
    if (work) work();
  }
};

// Holds the checkpointer's thread in one of its hooks, the first time it gets there, until the
// test lets it go (at the latest when the Park ends).
class Park {
 public:
  Park() : state_(std::make_shared<State>()) { state_->released = state_->release.get_future(); }
  ~Park() { Release(); }
  Park(const Park&) = delete;
  Park& operator=(const Park&) = delete;

  std::function<void()> Hook() const {
    return [state = state_] {
      if (state->reached.exchange(true)) return;
      state->parked.set_value();
      state->released.wait();
    };
  }
  bool Reached() const { return state_->reached; }
  void WaitUntilParked() { state_->parked.get_future().wait(); }
  void Release() {
    if (!released_) state_->release.set_value();
    released_ = true;
  }

 private:
  struct State {
    std::atomic<bool> reached{false};
    std::promise<void> parked;
    std::promise<void> release;
    std::shared_future<void> released;
  };
  std::shared_ptr<State> state_;  // shared with the hook, which may outlive the Park
  bool released_ = false;
};

class StoreCheckpointTest : public ::testing::Test {
 protected:
  SyncTrackingVfs vfs;  // outlives the world and the stores in it
  TestWorld w;
  std::filesystem::path file = w.TempDir() / "settings.db";

  SettingsStore& AddStore() {
    SettingsStore& store = w.engine().AddModule(SettingsStore::Open(file));
    // The first commit into a new log syncs its header, once for the log's life.
    store.Set("Warm", 1);
    vfs.Reset();
    return store;
  }
};

TEST_F(StoreCheckpointTest, ACommitOnlyAppendsToTheLogAndNeverSyncs) {
  SettingsStore& store = AddStore();
  // More commits than SQLite's own automatic checkpoint waits for (1000 pages).
  for (int i = 1; i <= 1500; ++i) store.Set("Item0", i);
  EXPECT_EQ(vfs.Syncs(), 0);
  EXPECT_EQ(MainFileAlone(file).count("Item0"), 0u) << "the log was copied back";
  EXPECT_EQ(SettingsStore::Open(file)->Get("Item0"), 1500);
}

TEST_F(StoreCheckpointTest, ASceneLoadCopiesTheLogBackAndTheNextCommitDoesNotSync) {
  SettingsStore& store = AddStore();
  w.engine().SetBuildList({SceneSource{"Game", "", [](SceneBuilder&) {}}});
  SetItem0* setter = &w.engine().CreateNode("Setter").AddComponent<SetItem0>();
  w.Steps(10);
  ASSERT_EQ(MainFileAlone(file).count("Item0"), 0u);

  w.engine().LoadScene(0);
  EXPECT_EQ(MainFileAlone(file).at("Item0"), 10);
  EXPECT_GT(vfs.Syncs(), 0) << "a checkpoint syncs the log and the main file";
  EXPECT_EQ(vfs.SyncsOnThisThread(), 0) << "the checkpointer's thread syncs, not the frame's";

  // The log started over inside the checkpoint, with the sync that takes: the frames after
  // it only append.
  vfs.Reset();
  setter = &w.engine().CreateNode("Setter").AddComponent<SetItem0>();
  setter->value = 10;
  w.Steps(5);
  EXPECT_EQ(vfs.Syncs(), 0);
  EXPECT_EQ(store.Get("Item0"), 15);
  EXPECT_FALSE(store.HasPending());
}

TEST_F(StoreCheckpointTest, ThePauseCheckpointCopiesTheLogBack) {
  SettingsStore& store = AddStore();
  store.Set("Item0", 3);
  store.Checkpoint();
  EXPECT_EQ(MainFileAlone(file).at("Item0"), 3);
  vfs.Reset();
  store.Set("Item0", 4);
  EXPECT_EQ(vfs.Syncs(), 0);
}

// Where the commits of a long session without scene loads are made.
struct SessionCase {
  const char* name;
  bool inFrames;  // else outside frames, as tools do
};

void PrintTo(const SessionCase& c, std::ostream* out) {
  *out << c.name;
}

class LongSession : public StoreCheckpointTest,
                    public ::testing::WithParamInterface<SessionCase> {};

TEST_P(LongSession, KeepsTheLogBoundedCheckpointingAfterTheCommitThatFillsIt) {
  SettingsStore& store = AddStore();
  if (GetParam().inFrames) w.engine().CreateNode("Setter").AddComponent<SetItem0>();
  const int commits = SettingsStore::kMaxLogFrames * 5 / 2;
  std::vector<int> syncingCommits;
  for (int c = 1; c <= commits; ++c) {
    const int before = vfs.Syncs();
    if (GetParam().inFrames)
      w.Step();
    else
      store.Set("Item0", c);
    ASSERT_FALSE(store.HasPending()) << "commit " << c;
    // The checkpointer's thread is not waited for by the commit; the test waits for it here.
    store.WaitForCheckpoints();
    ASSERT_EQ(vfs.SyncsOnThisThread(), 0) << "commit " << c << " synced";
    if (vfs.Syncs() == before) continue;
    syncingCommits.push_back(c);
    // Copied back after the commit: the main file holds this commit's value.
    EXPECT_EQ(MainFileAlone(file).at("Item0"), c) << "commit " << c;
  }
  EXPECT_EQ(syncingCommits.size(), 2u) << "one checkpoint each time the log fills";
  const std::uintmax_t bound =
      32 + (SettingsStore::kMaxLogFrames + 16) * static_cast<std::uintmax_t>(4096 + 24);
  EXPECT_LE(std::filesystem::file_size(StoreFiles::With(file, "-wal")), bound);
}

INSTANTIATE_TEST_SUITE_P(Cases, LongSession,
                         ::testing::Values(SessionCase{"InFrames", true},
                                           SessionCase{"OutsideFrames", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Five frames that set "Item0" to their number, then a round of the checkpointer, which a
// thread of the test asks for, held in one of its hooks while the test's thread runs frames.
class HeldRound : public StoreCheckpointTest {
 protected:
  SettingsStore& store = AddStore();
  FrameWork& frame = w.engine().CreateNode("Work").AddComponent<FrameWork>();
  int value = 0;

  ~HeldRound() override { Release(); }

  void HoldAfterTheCopy() { Hold(park_.Hook(), nullptr); }
  void HoldInTheRestartWrite() { Hold(nullptr, park_.Hook()); }
  void Release() {
    park_.Release();
    if (round_.joinable()) round_.join();
  }

 private:
  void Hold(std::function<void()> copied, std::function<void()> logHeld) {
    frame.work = [this] { store.Set("Item0", ++value); };
    w.Steps(5);
    store.SetCheckpointHooks(std::move(copied), std::move(logHeld));
    round_ = std::thread([this] { store.Checkpoint(); });
    park_.WaitUntilParked();
  }

  Park park_;
  std::thread round_;
};

// The checkpointer's write that starts the log over holds it, and SQLite's writer lock, while
// a frame ends: that frame's commit neither waits nor syncs, and its values go to disk with the
// next frame's, in one commit. (A commit that waited for the held write would never return.)
TEST_F(HeldRound, AFrameThatMeetsTheRestartWriteNeitherWaitsNorSyncsAndTheNextFrameStoresIt) {
  HoldInTheRestartWrite();
  vfs.Reset();
  frame.work = [&] { store.Set("Held", 1); };
  w.Step();
  EXPECT_TRUE(store.HasPending()) << "the frame's values wait for the next commit";
  EXPECT_EQ(vfs.SyncsOnThisThread(), 0);
  EXPECT_EQ(vfs.SleepsOnThisThread(), 0) << "the frame's commit waited for a lock";
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0) << "meeting the checkpointer is no failure";
  EXPECT_EQ(StoreFiles::ReadAll(file, w.TempDir() / "check").count("Held"), 0u);

  Release();
  vfs.Reset();  // reading the file's copy synced the copy
  frame.work = [&] { store.Set("Item0", ++value); };
  w.Step();
  EXPECT_FALSE(store.HasPending());
  EXPECT_EQ(vfs.SyncsOnThisThread(), 0);
  const StoreFiles::Rows rows = StoreFiles::ReadAll(file, w.TempDir() / "check");
  EXPECT_EQ(rows.count("Held") ? rows.at("Held") : 0, 1) << "the held frame's set was lost";
  EXPECT_EQ(rows.at("Item0"), 6);
}

// Between the checkpointer's copy and its restart write the log is all copied back: a commit
// then could start the log over itself and sync its new header. The checkpointer's snapshot
// keeps it from that: the commit only appends.
TEST_F(HeldRound, ACommitRightAfterTheCopyOnlyAppendsToTheLog) {
  HoldAfterTheCopy();
  ASSERT_EQ(MainFileAlone(file).at("Item0"), 5);
  vfs.Reset();
  w.Step();
  EXPECT_FALSE(store.HasPending());
  EXPECT_EQ(vfs.SyncsOnThisThread(), 0) << "the frame's commit started the log over";
  Release();
  EXPECT_EQ(MainFileAlone(file).at("Item0"), 6) << "the round copies that frame back too";
}

// A power loss that keeps nothing the disk was not told to sync: what is left is the main
// file and the log as each was last synced. It must be a sound store holding a whole frame,
// no earlier than the last checkpoint.
TEST_F(StoreCheckpointTest, APowerLossKeepsASoundFileWithAWholeFrameSinceTheLastCheckpoint) {
  SettingsStore& store = AddStore();
  w.engine().CreateNode("Writer").AddComponent<FrameWriter>();
  const auto left = w.TempDir() / "after-power-loss";
  int checkpointed = 0;
  for (int f = 1; f <= 120; ++f) {
    w.Step();
    if (f % 25 == 0) {
      store.Checkpoint();
      checkpointed = f;
    }
    StoreFiles::Write(left / "settings.db",
                      {vfs.SyncedBytes(file), vfs.SyncedBytes(StoreFiles::With(file, "-wal")), ""});
    ASSERT_EQ(StoreFiles::IntegrityOf(left / "settings.db", left / "check"), "ok") << "frame " << f;
    const StoreFiles::Rows rows = StoreFiles::ReadAll(left / "settings.db", left / "check");
    const int frame = rows.count("Item0") ? rows.at("Item0") : 0;
    EXPECT_EQ(rows.count("Item1") ? rows.at("Item1") : 0, frame) << "frame " << f << " split";
    EXPECT_GE(frame, checkpointed) << "frame " << f;
    EXPECT_LE(frame, f) << "frame " << f;
  }
  EXPECT_GT(checkpointed, 0);
}

TEST_F(StoreCheckpointTest, ClosingTheStoreLeavesOneWholeFile) {
  {
    auto store = SettingsStore::Open(file);
    store->Set("Item0", 6);
  }
  EXPECT_FALSE(StoreFiles::Exists(StoreFiles::With(file, "-wal")));
  EXPECT_EQ(MainFileAlone(file).at("Item0"), 6);
}

}  // namespace
