// The progress store opening a damaged database. The input is the bytes of settings.db, then
// optionally fuzz::kWalMarker and the bytes of its -wal journal, written into a fresh data folder.
// The store must open (a file it cannot read is moved aside unchanged, journal included), and
// values set after opening must survive closing and reopening.

#include "fuzz/support/fuzz_support.h"
#include "platform/services/settings_store.h"

namespace {

std::filesystem::path WithSuffix(std::filesystem::path file, const char* suffix) {
  file += suffix;
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ResetGlobals();
  fuzz::TempDir dir;
  const std::string input = fuzz::Bytes(data, size);
  const std::size_t marker = input.find(fuzz::kWalMarker);
  const bool hasWal = marker != std::string::npos;
  const std::string db = input.substr(0, marker);
  const std::string wal = hasWal ? input.substr(marker + fuzz::kWalMarker.size()) : std::string();

  const auto file = dir.Path() / SettingsStore::kFileName;
  fuzz::WriteFile(file, db);
  if (hasWal) fuzz::WriteFile(WithSuffix(file, "-wal"), wal);

  {
    auto store = SettingsStore::Open(file);
    fuzz::Check(store->Persistent(), "the store opens a file in a writable folder");
    if (const auto& aside = store->MovedAside(); !aside.empty()) {
      fuzz::Check(fuzz::ReadFile(aside) == db, "the file moved aside holds the damaged bytes");
      if (hasWal)
        fuzz::Check(fuzz::ReadFile(WithSuffix(aside, "-wal")) == wal,
                    "the journal moved aside holds the damaged journal's bytes");
    }
    store->Set("fuzz.first", 1);
    store->Set("fuzz.second", -2147483647 - 1);
    fuzz::Check(!store->HasPending(), "a set outside a frame is committed");
  }
  auto reopened = SettingsStore::Open(file);
  fuzz::Check(reopened->MovedAside().empty(), "a store the game wrote opens again");
  fuzz::Check(reopened->Get("fuzz.first") == 1 && reopened->Get("fuzz.second") == -2147483647 - 1,
              "committed values survive a reopen");
  return 0;
}
