// fuzz_seeds OUT: writes the seeds that are made rather than kept as files into OUT/<target>/:
// the save format's hostile table and well-formed saves, stores made by SQLite and by the store
// itself (with and without a journal left behind), argument vectors, and the assets' scenes and
// build list. Both scene targets share the folder "scene".

#include <sqlite3.h>

#include <iostream>
#include <vector>

#include "fuzz/support/fuzz_support.h"
#include "platform/services/nrbf_string.h"
#include "platform/services/settings_store.h"
#include "tests/platform/services/hostile_save_files.h"

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

void Seed(const fs::path& out, const std::string& target, const std::string& name,
          const std::string& bytes) {
  fuzz::WriteFile(out / target / name, bytes);
}

void SaveSeeds(const fs::path& out) {
  for (const auto& c : HostileSaveFiles::All()) Seed(out, "save_file", c.name, c.bytes);
  const std::string texts[] = {
      "{}",
      R"({"count":7,"ratio":0.5,"name":"Brique )"s + "\xC3\xA9" +
          R"(","unlocked":true,"offset":{"x":1,"y":2},"spot":{"x":1,"y":2,"z":3},)"
          R"("tint":{"r":1,"g":0,"b":0,"a":1},"turn":{"x":0,"y":0,"z":0,"w":1},"kind":4,)"
          R"("items":[{"idRessource":4,"quantity":11},{"idRessource":1,"quantity":3}],)"
          R"("scores":[1,2]})",
      R"({"turn":[0,90,0],"tint":[1,1,1],"spot":[1,2,3],"kind":"IRON","unknown":[[{}]]})",
      "[1,2,3]"};
  // Each text as a file and as itself (the target wraps text inputs into a file too).
  int n = 0;
  for (const auto& text : texts) {
    std::string stream, error;
    if (NrbfString::Encode(text, stream, error))
      Seed(out, "save_file", "valid-" + std::to_string(n), stream);
    Seed(out, "save_file", "text-" + std::to_string(n++), text);
  }
}

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The main file (and the -wal journal, when `walLeftBehind`) of a small database made by `sql`,
// read while the connection is still open, as a crash would leave them.
std::string SqliteStore(const fs::path& dir, const char* sql, bool walLeftBehind) {
  const fs::path file = dir / "made.db";
  fs::remove(file);
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  Exec(db, "PRAGMA page_size=512");
  if (walLeftBehind) Exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0");
  if (!Exec(db, sql)) std::cerr << "fuzz_seeds: " << sqlite3_errmsg(db) << "\n";
  std::string bytes = fuzz::ReadFile(file);
  if (walLeftBehind)
    bytes += std::string(fuzz::kWalMarker) + fuzz::ReadFile(file.string() + "-wal");
  sqlite3_close(db);
  fs::remove(file.string() + "-wal");
  fs::remove(file.string() + "-shm");
  return bytes;
}

void StoreSeeds(const fs::path& out) {
  fuzz::TempDir dir;
  const char* schema =
      "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);";
  const std::string rows = schema + "INSERT INTO settings VALUES('Brick', 12), ('level', 3);"s;
  const std::string small = SqliteStore(dir.Path(), rows.c_str(), false);
  Seed(out, "store", "empty", "");
  Seed(out, "store", "text", "not a database\n");
  Seed(out, "store", "small", small);
  Seed(out, "store", "small-truncated", small.substr(0, small.size() / 2));
  const std::string withWal = SqliteStore(dir.Path(), rows.c_str(), true);
  Seed(out, "store", "small-wal", withWal);
  Seed(out, "store", "garbage-with-wal",
       "SQLite format 3\0garbage"s + withWal.substr(withWal.find(fuzz::kWalMarker)));
  Seed(
      out, "store", "text-value",
      SqliteStore(dir.Path(), (schema + "INSERT INTO settings VALUES('a', 'x');"s).c_str(), false));
  Seed(out, "store", "wide-value",
       SqliteStore(dir.Path(), (schema + "INSERT INTO settings VALUES('a', 4294967296);"s).c_str(),
                   false));
  Seed(out, "store", "other-table",
       SqliteStore(dir.Path(), "CREATE TABLE t(x); INSERT INTO t VALUES(1);", false));
  {
    auto store = SettingsStore::Open(dir.Path() / "store.db");
    store->Set("Brick", 5);
    store->Set("progress", -1);
  }
  Seed(out, "store", "written-by-the-store", fuzz::ReadFile(dir.Path() / "store.db"));
}

void RunOptionSeeds(const fs::path& out) {
  const std::vector<std::vector<std::string>> lines = {
      {"--headless"},
      {"--frames", "120", "--seed", "7", "--data-dir", "/tmp/bricklands"},
      {"--frames", "0", "--assets", "assets", "--headless"},
      {"--seed", "18446744073709551616"},
      {"--frames", "-1"},
      {"--frames"},
      {"save-inspect", "file"},
  };
  int n = 0;
  for (const auto& args : lines) {
    std::string line;  // the target splits its input at NUL bytes
    for (std::size_t i = 0; i < args.size(); ++i) line += (i ? "\0"s : ""s) + args[i];
    Seed(out, "run_options", "args-" + std::to_string(n++), line);
  }
}

void AssetSeeds(const fs::path& out) {
  for (const auto& e : fs::recursive_directory_iterator(BRICKLANDS_ASSETS)) {
    if (!e.is_regular_file() || e.path().extension() != ".json") continue;
    const std::string bytes = fuzz::ReadFile(e.path());
    const std::string name = fs::relative(e.path(), BRICKLANDS_ASSETS).string();
    std::string flat = name;
    for (char& c : flat)
      if (c == '/') c = '-';
    if (name == "build_list.json") {
      Seed(out, "build_list", flat, bytes);
    } else {
      Seed(out, "scene", flat, bytes);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_seeds OUT\n";
    return 2;
  }
  fuzz::ResetGlobals();
  const fs::path out = argv[1];
  SaveSeeds(out);
  StoreSeeds(out);
  RunOptionSeeds(out);
  AssetSeeds(out);
  return 0;
}
