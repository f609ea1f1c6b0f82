// The progress store on a real SQLite file: frame commits, corrupt files, failed commits.

#include "platform/services/settings_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "tests/platform/services/obey_file_permissions.h"
#include "tests/platform/services/store_files.h"
#include "tests/support/test_world.h"

namespace {

// Writes from inside the frame hook, so the sets happen while a frame is running. The test must
// assign `file` before the first step, because the hook opens it.
class SetInFrame : public Script {
 public:
  std::filesystem::path file;
  // Starts true so that a hook that never ran fails the test instead of passing it.
  bool seenMidFrame = true;
  void OnFrame() override {
    SettingsStore::Current()->Set("Item0", 7);
    SettingsStore::Current()->Set("Item1", 3);
    // A second reader of the file sees nothing of this frame yet.
    auto other = SettingsStore::Open(file);
    seenMidFrame = other->HasKey("Item0") || other->HasKey("Item1");
  }
};

class SettingsStoreTest : public ::testing::Test {
 protected:
  TestWorld w;
  // Must stay below `w`: members are initialized in declaration order, and this one asks the world
  // for its folder.
  std::filesystem::path file = w.TempDir() / "settings.db";
};

TEST_F(SettingsStoreTest, GetDefaultSetAndHasKey) {
  auto store = SettingsStore::Open(file);
  EXPECT_TRUE(store->Persistent());
  EXPECT_FALSE(store->HasKey("Vib"));
  EXPECT_EQ(store->Get("Vib", 1), 1);
  // Zero differs from the default passed below, so a stored 0 cannot be mistaken for a missing
  // key.
  store->Set("Vib", 0);
  EXPECT_TRUE(store->HasKey("Vib"));
  EXPECT_EQ(store->Get("Vib", 1), 0);
  // The smallest int, spelled as a subtraction because 2147483648 does not fit in an int.
  store->Set("levelDisplay", -2147483647 - 1);
  EXPECT_EQ(store->Get("levelDisplay"), -2147483647 - 1);
}

TEST_F(SettingsStoreTest, OutsideAFrameASetIsOnDiskWhenItReturns) {
  auto store = SettingsStore::Open(file);
  store->Set("Building3", 2);
  EXPECT_FALSE(store->HasPending());
  // The first store is still open here, so the value cannot have reached the file through its
  // close.
  auto reopened = SettingsStore::Open(file);
  EXPECT_EQ(reopened->Get("Building3"), 2);
}

TEST_F(SettingsStoreTest, TheSetsOfAFrameAreCommittedTogetherWhenItEnds) {
  // The store has to be a module of the engine: the script reaches it through Current(), and the
  // end of the engine's frame commits it.
  w.engine().AddModule(SettingsStore::Open(file));
  SetInFrame& s = w.engine().CreateNode("S").AddComponent<SetInFrame>();
  s.file = file;
  w.Step();
  EXPECT_FALSE(s.seenMidFrame);
  EXPECT_FALSE(SettingsStore::Current()->HasPending());
  auto after = SettingsStore::Open(file);
  EXPECT_EQ(after->Get("Item0"), 7);
  EXPECT_EQ(after->Get("Item1"), 3);
}

TEST_F(SettingsStoreTest, AFailedCommitKeepsTheValuesAndRetries) {
  auto store = SettingsStore::Open(file);
  sqlite3* locker = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &locker), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's writer lock at once, without writing anything, so the store's
  // commit is refused while the lock is held.
  ASSERT_EQ(sqlite3_exec(locker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // No frame is running, so this call tries to commit by itself and fails on the lock. The value
  // must stay both pending and readable.
  store->Set("Item4", 9);
  EXPECT_TRUE(store->HasPending());
  EXPECT_EQ(store->Get("Item4"), 9);
  EXPECT_EQ(w.log.CountContaining(LogLevel::Error, "commit failed, will retry"), 1);
  // Gives the writer lock back; the commit below could not succeed before this.
  sqlite3_exec(locker, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(locker);
  EXPECT_TRUE(store->Commit());
  EXPECT_EQ(SettingsStore::Open(file)->Get("Item4"), 9);
}

TEST_F(SettingsStoreTest, ReadsComeFromMemory) {
  auto store = SettingsStore::Open(file);
  store->Set("Item0", 1);
  // Another writer changes the file behind the store's back; the store answers what it holds.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.string().c_str(), &other), SQLITE_OK);
  // An UPDATE changes only a row that exists, so this relies on the set above having been
  // committed already.
  StoreFiles::Exec(other, "UPDATE settings SET value = 5 WHERE key = 'Item0'");
  sqlite3_close(other);
  EXPECT_EQ(store->Get("Item0"), 1);
}

TEST_F(SettingsStoreTest, TheFileIsInWalMode) {
  // The temporary store is destroyed at the end of this statement, so the header is read from a
  // closed store.
  SettingsStore::Open(file)->Set("Item0", 1);
  const std::string header = ReadBytes(file).substr(0, 20);
  // Guards the two index reads below against a shorter file.
  ASSERT_EQ(header.size(), 20u);
  EXPECT_EQ(header[18], 2) << "write version: 2 is WAL";
  EXPECT_EQ(header[19], 2) << "read version: 2 is WAL";
}

// A data dir that the game may read but not write: the commits of every frame fail.
struct ReadOnlyCase {
  const char* name;
  bool folderReadOnly;  // else only the files are
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const ReadOnlyCase& c, std::ostream* out) {
  *out << c.name;
}

class ReadOnlyDataDir : public SettingsStoreTest,
                        public ::testing::WithParamInterface<ReadOnlyCase> {
 protected:
  // Not created here: the first Open in the test has to make it, and SetWritable can list it only
  // after that.
  std::filesystem::path dir = w.TempDir() / "data";
  std::filesystem::path store = dir / SettingsStore::kFileName;

  // Changes the entries present at the time of the call, so making things writable again also
  // covers files that appeared since. Mode 0555 keeps the folder's search bit, without which the
  // files inside could not be opened even for reading.
  void SetWritable(bool writable) {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      ::chmod(entry.path().c_str(), writable ? 0644 : 0444);
    if (GetParam().folderReadOnly) ::chmod(dir.c_str(), writable ? 0755 : 0555);
  }
};

TEST_P(ReadOnlyDataDir, AFailingCommitIsLoggedOnceThenOnceAMinuteOfGameTimeWithACount) {
  SettingsStore::Open(store)->Set("Item0", 1);
  SetWritable(false);
  {
    // Declared before the store so that it is destroyed after it: the store's whole life, its
    // close included, runs with the permissions in force.
    ObeyFilePermissions obey;
    auto s = SettingsStore::Open(store);
    EXPECT_TRUE(s->Persistent());
    EXPECT_EQ(s->Get("Item0"), 1);
    // 150 s of game time, one frame a second, a commit after each.
    for (int i = 0; i < 150; ++i) {
      // The step moves game time on before the set commits, so pass i commits at second i + 1. The
      // failure at 1 s is logged at once; those at 2 to 61 s make the first count of 60, and those
      // at 62 to 121 s the second. The next line would be due at 181 s, after the loop ends at
      // 150.
      w.Step(1.0f);
      s->Set("Item0", i + 2);
    }
    EXPECT_EQ(w.log.CountContaining(LogLevel::Error, "settings store commit failed, will retry"),
              1);
    EXPECT_EQ(w.log.CountContaining(LogLevel::Error, "still failing, 60 more failed commits"), 2);
    EXPECT_EQ(w.log.CountLevel(LogLevel::Error), 3) << "one line a minute, not one a frame";
    EXPECT_TRUE(s->HasPending());
    // The last pass has i = 149 and sets 149 + 2 = 151; memory holds the newest value although no
    // commit in the loop succeeded.
    EXPECT_EQ(s->Get("Item0"), 151);

    // Writable again: the next commit stores everything kept.
    SetWritable(true);
    w.Step(1.0f);
    // Sets only Item1, yet the commit must carry the pending Item0 as well; the reopened store
    // below checks both.
    s->Set("Item1", 7);
    EXPECT_FALSE(s->HasPending());
    EXPECT_EQ(w.log.CountContaining(LogLevel::Info, "commits again after"), 1);
  }
  auto reopened = SettingsStore::Open(store);
  EXPECT_EQ(reopened->Get("Item0"), 151);
  EXPECT_EQ(reopened->Get("Item1"), 7);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadOnlyDataDir,
                         ::testing::Values(ReadOnlyCase{"FolderAndFiles", true},
                                           ReadOnlyCase{"FilesOnly", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only the main file is made read-only; the folder stays writable. Item0 already has a row on
// disk, but its new value counts as unstored, which with Item3 makes 2.
TEST_F(SettingsStoreTest, AStoreThatClosesWithValuesItCouldNotStoreSaysHowMany) {
  const auto dir = w.TempDir() / "data";
  SettingsStore::Open(dir / SettingsStore::kFileName)->Set("Item0", 1);
  ::chmod((dir / SettingsStore::kFileName).c_str(), 0444);
  {
    // Comes before the store so that the close, which logs the count, still runs under the file's
    // mode.
    ObeyFilePermissions obey;
    auto s = SettingsStore::Open(dir / SettingsStore::kFileName);
    s->Set("Item0", 2);
    s->Set("Item3", 2);
  }
  EXPECT_EQ(w.log.CountContaining(LogLevel::Error, "closed with 2 values it could not store"), 1);
}

struct BadFile {
  const char* name;
  // Returns the bytes of the bad file. `dir` is scratch space for building them; the test writes
  // the result to its own path, so the files left in `dir` are not the one under test. A plain
  // function pointer takes the captureless lambdas in the list below.
  std::string (*make)(const std::filesystem::path& dir);
};

std::string NotADatabase(const std::filesystem::path&) {
  return std::string("this is not a database, just some text that is long enough to look odd\n");
}

// A real store cut short in the middle of its pages.
std::string TruncatedStore(const std::filesystem::path& dir) {
  const auto full = dir / "full.db";
  {
    auto s = SettingsStore::Open(full);
    // Enough rows to spread over many pages, so that cutting the file in half loses real data.
    for (int i = 0; i < 2000; ++i) s->Set("Building" + std::to_string(i), i);
  }
  sqlite3* db = nullptr;
  sqlite3_open(full.string().c_str(), &db);
  // Copies whatever is left in the log into the main file, since only the main file's bytes are
  // read below.
  sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  std::string bytes = ReadBytes(full);
  // The extra 100 bytes put the cut inside a page. With 4096-byte pages, a file of 20 pages (81920
  // bytes) is cut at 41060, which is 100 bytes into the eleventh page.
  return bytes.substr(0, bytes.size() / 2 + 100);
}

// A database whose table holds text where the store keeps integers.
std::string WrongValues(const std::filesystem::path& dir) {
  const auto other = dir / "other.db";
  sqlite3* db = nullptr;
  sqlite3_open(other.string().c_str(), &db);
  // The second row is an integer, but 99999999999 is beyond the 2147483647 that an int can hold.
  sqlite3_exec(db,
               "CREATE TABLE settings(key TEXT PRIMARY KEY, value); "
               "INSERT INTO settings VALUES('Item0', 'lots'), ('Item1', 99999999999)",
               nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return ReadBytes(other);
}

// A sound store with three rows, written by the store and closed: WAL mode, 4096-byte pages.
std::string SoundStore(const std::filesystem::path& dir) {
  const auto sound = dir / "sound.db";
  {
    auto s = SettingsStore::Open(sound);
    for (const char* key : {"Item0", "Item1", "levelDisplay"}) s->Set(key, 4);
  }
  // Read after the block has closed the store, so the rows are in the main file and not in a log
  // beside it.
  return ReadBytes(sound);
}

// A sound store whose bytes at `offset` are replaced by `bytes`.
std::string Patched(const std::filesystem::path& dir, std::size_t offset,
                    const std::string& bytes) {
  std::string file = SoundStore(dir);
  // Overwrites in place and keeps the file's length, so only the patched field is wrong. Header
  // numbers are big-endian: 03 00 at offset 16 is a page size of 768, not a power of two, and 00
  // 80 is 128, below SQLite's minimum of 512. Patches containing zero bytes need an explicit
  // length, or the string would end at the first zero.
  file.replace(offset, bytes.size(), bytes);
  return file;
}

// A database made by `sql`, in rollback-journal mode as any SQLite program makes it.
std::string MadeBy(const std::filesystem::path& dir, const char* sql) {
  const auto made = dir / "made.db";
  sqlite3* db = nullptr;
  sqlite3_open(made.string().c_str(), &db);
  StoreFiles::Exec(db, sql);
  sqlite3_close(db);
  return ReadBytes(made);
}

void PrintTo(const BadFile& f, std::ostream* out) {
  *out << f.name;
}

class UnreadableStore : public SettingsStoreTest, public ::testing::WithParamInterface<BadFile> {};

// Each case must end the same way: no value is salvaged, even from files with a readable Item0,
// the original bytes survive under another name, and the store works on disk again.
TEST_P(UnreadableStore, IsMovedAsideKeptAndReplacedByAnEmptyStore) {
  const std::string bytes = GetParam().make(w.TempDir());
  {
    // The block closes the stream, which flushes the bytes to disk before the store opens the
    // file.
    std::ofstream out(file, std::ios::binary);
    out << bytes;
  }
  auto store = SettingsStore::Open(file);
  EXPECT_TRUE(store->Persistent());
  EXPECT_FALSE(store->HasKey("Item0"));
  // Stops the test here when nothing was moved, as the checks below read that path.
  ASSERT_FALSE(store->MovedAside().empty());
  // Compared inside EXPECT_TRUE so that a failure does not print two binary files.
  EXPECT_TRUE(ReadBytes(store->MovedAside()) == bytes) << "the kept file changed";
  EXPECT_EQ(w.log.CountContaining(LogLevel::Warning, "starting with an empty store"), 1);
  store->Set("Item0", 5);
  EXPECT_EQ(SettingsStore::Open(file)->Get("Item0"), 5);
  // Checked again because the new store has written to disk since the first comparison.
  EXPECT_TRUE(ReadBytes(store->MovedAside()) == bytes) << "the kept file changed";
}

// The last argument turns each case's name into the test's suffix, so names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadableStore,
    ::testing::Values(
        BadFile{"NotADatabase", NotADatabase}, BadFile{"Truncated", TruncatedStore},
        BadFile{"WrongValues", WrongValues},
        // The header of the first page, field by field.
        BadFile{"TruncatedHeader", [](const auto& d) { return SoundStore(d).substr(0, 60); }},
        BadFile{"PageSizeNotAPowerOfTwo",
                [](const auto& d) { return Patched(d, 16, std::string("\x03\x00", 2)); }},
        BadFile{"PageSizeTooSmall",
                [](const auto& d) { return Patched(d, 16, std::string("\x00\x80", 2)); }},
        BadFile{"WriteVersionTooNew", [](const auto& d) { return Patched(d, 18, "\x03"); }},
        BadFile{"ReadVersionTooNew", [](const auto& d) { return Patched(d, 19, "\x03"); }},
        BadFile{"AllBytesReserved", [](const auto& d) { return Patched(d, 20, "\xff"); }},
        BadFile{"PayloadFractionsChanged", [](const auto& d) { return Patched(d, 21, "\x41"); }},
        BadFile{"PageCountBeyondTheFile",
                [](const auto& d) { return Patched(d, 28, std::string("\x00\x01\x00\x00", 4)); }},
        BadFile{"SchemaFormatTooNew",
                [](const auto& d) { return Patched(d, 44, std::string("\x00\x00\x00\x05", 4)); }},
        BadFile{"SchemaFormatAllOnes",
                [](const auto& d) { return Patched(d, 44, "\xff\xff\xff\xff"); }},
        // The schema: what SQLite reads but the store cannot write.
        BadFile{"MalformedSchema",
                [](const auto& d) {
                  // writable_schema lets the UPDATE replace the stored table definition with text
                  // that does not parse. The connection doing it has already loaded the good
                  // schema; the next one to open the file meets the broken text.
                  return MadeBy(d,
                                "CREATE TABLE settings(key TEXT PRIMARY KEY "
                                "NOT NULL, value INTEGER NOT NULL);"
                                "PRAGMA writable_schema=ON;"
                                "UPDATE sqlite_master SET sql = 'CREATE "
                                "TABLE settings(' WHERE name = 'settings';");
                }},
        BadFile{"TableWithoutKey",
                [](const auto& d) {
                  // The row reads back normally, but without a primary key nothing keeps `key`
                  // unique, so reading alone would not reveal the problem.
                  return MadeBy(d,
                                "CREATE TABLE settings(key TEXT NOT NULL, "
                                "value INTEGER NOT NULL);"
                                "INSERT INTO settings VALUES('Item0', 4);");
                }},
        BadFile{"SettingsIsAView",
                [](const auto& d) {
                  // A view answers a SELECT like a table, but SQLite refuses an INSERT into one
                  // that has no INSTEAD OF trigger.
                  return MadeBy(d,
                                "CREATE TABLE t(key TEXT, value INTEGER);"
                                "CREATE VIEW settings AS SELECT * FROM t;");
                }},
        BadFile{"WritesRefusedByATrigger",
                [](const auto& d) {
                  // Here the columns and the key are right and reads succeed; the trigger aborts
                  // an insert, so the fault shows only in the schema's trigger or on a write.
                  return MadeBy(d,
                                "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, "
                                "value INTEGER NOT NULL);"
                                "CREATE TRIGGER refuse BEFORE INSERT ON settings "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsStoreTest, ASecondUnreadableFileDoesNotOverwriteTheFirstKeptOne) {
  std::filesystem::path first, second;
  for (auto* out : {&first, &second}) {
    // Streams the pointer's address, which differs between the two passes, so the two garbage
    // files have different contents. The temporary stream closes at the end of the statement; in
    // the second pass it first truncates the store that the first pass left at this path.
    std::ofstream(file, std::ios::binary) << "garbage " << out;
    *out = SettingsStore::Open(file)->MovedAside();
  }
  EXPECT_NE(first, second);
  EXPECT_TRUE(std::filesystem::exists(first));
  EXPECT_TRUE(std::filesystem::exists(second));
}

// A path below a regular file cannot be created by any user, root included, so this test needs no
// ObeyFilePermissions.
TEST_F(SettingsStoreTest, WithNoWritableFolderItKeepsValuesInMemory) {
  const auto blocker = w.WriteFile("blocker", "a file where a folder should be");
  auto store = SettingsStore::Open(blocker / "settings.db");
  EXPECT_FALSE(store->Persistent());
  EXPECT_EQ(w.log.CountContaining(LogLevel::Error, "in memory only"), 1);
  store->Set("Vib", 1);
  EXPECT_EQ(store->Get("Vib"), 1);
}

}  // namespace
