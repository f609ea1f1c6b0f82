// Opening a progress store that a killed game or a damaged disk left: what can be read is
// read, what cannot is kept aside exactly as it was (main file, -wal and -shm), and nothing
// that a file holds is lost without a word.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/services/settings_store.h"
#include "tests/platform/services/store_files.h"
#include "tests/platform/services/sync_tracking_vfs.h"
#include "tests/support/test_world.h"

namespace {

using StoreFiles::Exists;
using StoreFiles::Snapshot;
using StoreFiles::With;

class StoreRecoveryTest : public ::testing::Test {
 protected:
  TestWorld w;
  std::filesystem::path file = w.TempDir() / "settings.db";
  std::filesystem::path scratch = w.TempDir() / "scratch";

  // No copy made for reading a store is left beside it.
  void ExpectNoScratchFiles() {
    for (const auto& entry : std::filesystem::directory_iterator(w.TempDir()))
      EXPECT_EQ(entry.path().filename().string().find(".check"), std::string::npos) << entry.path();
  }
};

TEST_F(StoreRecoveryTest, AStoreLeftByAKillOpensWithTheRowsOfItsLogAndCopiesThemBack) {
  StoreFiles::Write(file, StoreFiles::Killed(scratch, {{"Item0", 1}}, {{"Item1", 2}}));
  auto store = SettingsStore::Open(file);
  EXPECT_TRUE(store->Persistent());
  EXPECT_EQ(store->Get("Item0"), 1);
  EXPECT_EQ(store->Get("Item1"), 2);
  EXPECT_TRUE(store->MovedAside().empty());
  EXPECT_EQ(w.log.CountLevel(LogLevel::Warning) + w.log.CountLevel(LogLevel::Error), 0);
  // Opening is a checkpoint point: the log of the killed run is in the main file now.
  EXPECT_EQ(StoreFiles::MainFileAlone(file), (StoreFiles::Rows{{"Item0", 1}, {"Item1", 2}}));
  ExpectNoScratchFiles();
}

TEST_F(StoreRecoveryTest, ADamagedMainFileIsKeptWithItsLogAndShmByteForByte) {
  Snapshot left = StoreFiles::Killed(scratch, {{"Item0", 1}}, {{"Item1", 2}});
  left.main = std::string(left.main.size(), 'x');
  StoreFiles::Write(file, left);
  auto store = SettingsStore::Open(file);
  ASSERT_FALSE(store->MovedAside().empty());
  EXPECT_TRUE(StoreFiles::Read(store->MovedAside()) == left) << "a kept file changed";
  EXPECT_FALSE(store->HasKey("Item1"));
  EXPECT_EQ(w.log.CountContaining(LogLevel::Warning,
                                  With(store->MovedAside(), "-wal").string() + " and " +
                                      With(store->MovedAside(), "-shm").string() +
                                      ", starting with an empty store"),
            1);
  store->Set("Item0", 5);
  EXPECT_EQ(SettingsStore::Open(file)->Get("Item0"), 5);
  EXPECT_TRUE(StoreFiles::Read(store->MovedAside()) == left) << "a kept file changed";
  ExpectNoScratchFiles();
}

// Reading tries the file's copy for writing: on a disk without room for the copy's own log,
// that try says nothing of the file, which is read where it is and kept in use.
TEST_F(StoreRecoveryTest, ADiskWithoutRoomForTheTryOfTheCopyReadsTheFileWhereItIs) {
  SettingsStore::Open(file)->Set("Item0", 4);
  SyncTrackingVfs vfs;  // outlives the store
  vfs.FillDiskFor(".check");
  auto store = SettingsStore::Open(file);
  EXPECT_TRUE(store->MovedAside().empty()) << "a sound file was moved aside";
  EXPECT_TRUE(store->Persistent());
  EXPECT_EQ(store->Get("Item0"), 4);
  store->Set("Item1", 2);
  EXPECT_FALSE(store->HasPending());
  ExpectNoScratchFiles();
}

// A main file that is empty or missing beside a log that holds rows: SQLite alone would
// delete that log and start empty without a word.
struct OrphanCase {
  const char* name;
  bool mainThere;
};

void PrintTo(const OrphanCase& c, std::ostream* out) {
  *out << c.name;
}

class OrphanLog : public StoreRecoveryTest, public ::testing::WithParamInterface<OrphanCase> {};

TEST_P(OrphanLog, IsKeptWithItsMainFileAndNamedInAnError) {
  Snapshot left = StoreFiles::Killed(scratch, {}, {{"Item0", 4}});
  left.main.clear();
  StoreFiles::Write(file, left);
  if (!GetParam().mainThere) std::filesystem::remove(file);
  auto store = SettingsStore::Open(file);
  ASSERT_FALSE(store->MovedAside().empty());
  const auto kept = store->MovedAside();
  EXPECT_EQ(Exists(kept), GetParam().mainThere);
  EXPECT_EQ(ReadBytes(With(kept, "-wal")), left.wal) << "the kept log changed";
  EXPECT_EQ(ReadBytes(With(kept, "-shm")), left.shm) << "the kept shm changed";
  EXPECT_EQ(w.log.CountContaining(LogLevel::Error, "is empty beside a log that holds progress"), 1);
  EXPECT_EQ(w.log.CountContaining(LogLevel::Error, With(kept, "-wal").string()), 1);
  EXPECT_FALSE(store->HasKey("Item0"));
  store->Set("Item0", 5);
  EXPECT_EQ(SettingsStore::Open(file)->Get("Item0"), 5);
  EXPECT_EQ(ReadBytes(With(kept, "-wal")), left.wal) << "the kept log changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, OrphanLog,
                         ::testing::Values(OrphanCase{"EmptyMainFile", true},
                                           OrphanCase{"NoMainFile", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A store whose table and its key index disagree: the index is another table's, whose rows
// have the same keys under other row ids. The pages are sound (quick_check passes, the table
// reads), but every update of a stored key finds a row id the table lacks: "malformed".
std::string TableAndIndexDisagree(const std::filesystem::path& scratch) {
  const auto made = scratch / "disagree.db";
  std::filesystem::create_directories(scratch);
  sqlite3* db = nullptr;
  sqlite3_open(made.string().c_str(), &db);
  StoreFiles::Exec(db,
                   "PRAGMA journal_mode=WAL;"
                   "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                   "INSERT INTO settings VALUES('Item0', 5), ('Item1', 6), ('levelDisplay', 3);"
                   "CREATE TABLE shadow(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                   "INSERT INTO shadow(rowid, key, value) VALUES(100, 'Item0', 0), "
                   "(101, 'Item1', 0), (102, 'levelDisplay', 0);");
  StoreFiles::Exec(db,
                   "PRAGMA writable_schema=ON;"
                   "UPDATE sqlite_master SET rootpage = CASE name "
                   "WHEN 'sqlite_autoindex_settings_1' THEN 5 ELSE 3 END "
                   "WHERE name IN ('sqlite_autoindex_settings_1', 'sqlite_autoindex_shadow_1');"
                   "PRAGMA writable_schema=OFF;");
  sqlite3_close(db);
  return ReadBytes(made);
}

class SetItem0 : public Script {
 public:
  int value = 0;
  void OnFrame() override { SettingsStore::Current()->Set("Item0", ++value); }
};

TEST_F(StoreRecoveryTest, ACommitThatFindsTheFileDamagedKeepsItAndStartsAFreshOneFromMemory) {
  const std::string damaged = TableAndIndexDisagree(scratch);
  WriteBytes(file, damaged);
  SettingsStore& store = w.engine().AddModule(SettingsStore::Open(file));
  ASSERT_TRUE(store.MovedAside().empty()) << "the file passes the check at open";
  EXPECT_EQ(store.Get("Item1"), 6);
  // A new key misses the index and goes in: the log now holds a frame of the damaged file.
  store.Set("Item4", 1);
  ASSERT_FALSE(store.HasPending());
  const Snapshot beforeFailing = StoreFiles::Read(file);

  w.engine().CreateNode("Setter").AddComponent<SetItem0>().value = 8;
  w.Steps(30);
  EXPECT_EQ(w.log.CountContaining(LogLevel::Warning,
                                  "is damaged (database disk image is "
                                  "malformed)"),
            1);
  EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 0);
  EXPECT_FALSE(store.HasPending());
  ASSERT_FALSE(store.MovedAside().empty());
  const Snapshot kept = StoreFiles::Read(store.MovedAside());
  EXPECT_TRUE(kept.main == damaged) << "the kept main file changed";
  EXPECT_TRUE(kept.wal == beforeFailing.wal) << "the kept log changed";

  // The fresh file holds every value, the frames' last one included, and is sound.
  const StoreFiles::Rows expected{{"Item0", 38}, {"Item1", 6}, {"Item4", 1}, {"levelDisplay", 3}};
  auto reader = SettingsStore::Open(file);
  for (const auto& [key, value] : expected) EXPECT_EQ(reader->Get(key), value) << key;
  EXPECT_EQ(StoreFiles::IntegrityOf(file, scratch), "ok");
}

}  // namespace
