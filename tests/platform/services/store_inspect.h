#pragma once
// What SQLite reads from a store's files after a kill, for the kill tests: its integrity
// verdict and every key with its value.

#include <filesystem>
#include <map>
#include <string>

struct StoreContents {
  std::string integrity;
  std::map<std::string, long long> values;

  // The value of `key`, or `fallback` when the store has none.
  long long ValueOr(const std::string& key, long long fallback) const {
    auto it = values.find(key);
    return it == values.end() ? fallback : it->second;
  }
};

// Reads a copy of the store `file` with its -wal made in `scratch`, so that the next helper
// starts from the files exactly as the kill left them (opening them in place would replay and
// remove the log). A store that was never made reads as empty and whole.
StoreContents InspectCopy(const std::filesystem::path& file, const std::filesystem::path& scratch);
