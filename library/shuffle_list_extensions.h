#pragma once
// Random picks, random removals and shuffles on lists (std::vector) and arrays (std::span), and
// removal by index from an array. Picks and removals draw from the global generator; each
// shuffle creates its own generator seeded from the millisecond tick counter, so two shuffles
// of equal length within one millisecond give the same permutation.

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/random.h"

class ShuffleListExtensions {
 public:
  ShuffleListExtensions() = delete;

  // Milliseconds of the system's monotonic clock, truncated to 32 bits: the shuffles' seed.
  static std::uint32_t TickCount();

  // Shuffles in place, backwards: while n > 1, k = draw below n, n = n - 1, swap k and n.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    TickGenerator rng;
    std::size_t n = list.size();
    while (n > 1) {
      const std::size_t k = rng.Below(n);
      --n;
      std::swap(list[k], list[n]);
    }
  }

  // Shuffles in place, forwards: j = i + truncate(u * (length - i)), u in [0, 1).
  template <class T>
  static void Shuffle(std::span<T> arr) {
    TickGenerator rng;
    const std::size_t length = arr.size();
    for (std::size_t i = 0; i < length; ++i) {
      const std::size_t j =
          i + static_cast<std::size_t>(rng.Unit() * static_cast<double>(length - i));
      std::swap(arr[i], arr[j]);
    }
  }

  // A random element; throws std::out_of_range on an empty list.
  template <class T>
  static T RandomItem(const std::vector<T>& list) {
    return RandomItem(std::span<const T>(list));
  }
  template <class T>
  static T RandomItem(std::span<const T> arr) {
    if (arr.empty()) throw std::out_of_range("Cannot select a random item from an empty list");
    return arr[static_cast<std::size_t>(Random::Range(0, static_cast<int>(arr.size())))];
  }

  // Removes and returns a random element; throws std::out_of_range on an empty list.
  template <class T>
  static T RemoveRandom(std::vector<T>& list) {
    if (list.empty()) throw std::out_of_range("Cannot remove a random item from an empty list");
    const auto index = static_cast<std::size_t>(Random::Range(0, static_cast<int>(list.size())));
    T item = list[index];
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    return item;
  }

  // A new array without a random element, and that element; the input is unchanged. Throws
  // std::out_of_range on an empty array.
  template <class T>
  static std::pair<std::vector<T>, T> RemoveRandom(std::span<const T> arr) {
    if (arr.empty()) throw std::out_of_range("Cannot remove a random item from an empty list");
    const int index = Random::Range(0, static_cast<int>(arr.size()));
    T item = arr[static_cast<std::size_t>(index)];
    return {RemoveAt(arr, index), std::move(item)};
  }

  // A new array without the element at `index` (which must lie in [0, length - 1]); the other
  // elements keep their order. An index outside throws std::out_of_range.
  template <class T>
  static std::vector<T> RemoveAt(std::span<const T> source, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= source.size())
      throw std::out_of_range("RemoveAt: index " + std::to_string(index) + " outside [0, " +
                              std::to_string(static_cast<long>(source.size()) - 1) + "]");
    std::vector<T> out;
    out.reserve(source.size() - 1);
    out.insert(out.end(), source.begin(), source.begin() + index);
    out.insert(out.end(), source.begin() + index + 1, source.end());
    return out;
  }

 private:
  // A fresh generator seeded from the tick counter, with a draw below n and a double in [0, 1).
  class TickGenerator {
   public:
    TickGenerator() : engine_(TickCount()) {}
    double Unit() { return static_cast<double>(engine_()) / 4294967296.0; }
    std::size_t Below(std::size_t n) {
      return static_cast<std::size_t>(Unit() * static_cast<double>(n));
    }

   private:
    std::mt19937 engine_;
  };
};
