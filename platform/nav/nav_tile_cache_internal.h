#pragma once
// Internal: built tile data kept by the exact input it was built from, so that a tile whose
// shapes come back unchanged (the same scene loaded again, an obstacle shown again) is not built
// twice. Entries are matched on the whole input, not only its hash; the least recently used go
// first once the cache holds more than its byte budget.

#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "platform/nav/nav_geometry_internal.h"

// What a tile is built from: its place and the corners of its walkable and obstacle boxes, in a
// canonical order (component ids left out: they change from one load to the next).
struct NavTileInput {
  int tx = 0, tz = 0;
  std::vector<float> values;
  std::uint64_t hash = 0;

  // Sorts `walkables` and `obstacles` into the canonical order and records them.
  static NavTileInput Of(int tx, int tz, std::vector<const NavBox*>& walkables,
                         std::vector<const NavBox*>& obstacles);
  bool operator==(const NavTileInput& o) const;
};

class NavTileCache {
 public:
  explicit NavTileCache(std::size_t maxBytes) : maxBytes_(maxBytes) {}

  // The data built from `input` (empty: nothing walkable), or nullptr when not kept.
  const std::vector<unsigned char>* Find(const NavTileInput& input);
  // Keeps `data` built from `input`, dropping the least recently used entries over the budget.
  void Store(NavTileInput input, std::vector<unsigned char> data);
  std::size_t Bytes() const { return bytes_; }
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    NavTileInput input;
    std::vector<unsigned char> data;
    std::size_t Cost() const {
      return data.size() + input.values.size() * sizeof(float) + sizeof(Entry);
    }
  };
  std::size_t maxBytes_;
  std::size_t bytes_ = 0;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_multimap<std::uint64_t, std::list<Entry>::iterator> index_;
};
