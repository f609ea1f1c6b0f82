/*
 * Mutates JSON texts by editing their parsed trees. A mutation parses the input, lists pointers to
 * its nodes, gathers words to draw from, makes one random edit and writes the tree back over the
 * input. When the text does not parse, nests too deep or no longer fits once edited, libFuzzer's
 * byte mutations run on the input instead. Crossover copies a random subtree of the second text
 * over a random node of the first, and returns 0 where a mutation would fall back.
 */
#include "fuzz/support/json_mutator.h"

#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace fuzz {
namespace {

using Json = nlohmann::ordered_json;

// The tree walks recurse; deeper texts are left to the byte mutations.
constexpr int kMaxDepth = 256;

// The words of the scene and template format; the text's own keys and strings join them.
const char* const kFormatWords[] = {
    "nodes",      "root",     "id",           "name",         "tag",      "layer",
    "active",     "hidden",   "scale",        "surviveLoads", "rotation", "position",
    "components", "children", "class",        "fields",       "enabled",  "template",
    "Walker",     "target",   "Prefabs/Coin", "Prefabs/Fuzz"};

// Counts open brackets outside strings, without parsing: 256 nested arrays pass, the 257th bracket
// refuses the text. Stray closing brackets can take the depth below zero, but the parser rejects
// such a text anyway.
bool TooDeep(const std::uint8_t* data, std::size_t size) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = static_cast<char>(data[i]);
    if (inString) {
      // Steps over the escaped character, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if ((c == '[' || c == '{') && ++depth > kMaxDepth) {
      return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

bool Parse(const std::uint8_t* data, std::size_t size, Json& out) {
  if (TooDeep(data, size)) return false;
  // With exceptions off, a syntax error gives a discarded value instead of throwing.
  out = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  return !out.is_discarded();
}

std::size_t Write(const Json& j, std::uint8_t* out, std::size_t maxSize) {
  // A mutated string can hold invalid UTF-8; the replace handler substitutes U+FFFD, where the
  // default one would throw.
  const std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  // Checked before the copy, so after a 0 the buffer still holds the input and MutateJson can hand
  // it to the byte mutations.
  if (text.empty() || text.size() > maxSize) return 0;
  std::memcpy(out, text.data(), text.size());
  return text.size();
}

// Every value of the tree, parents before children.
void Collect(Json& j, std::vector<Json*>& all) {
  all.push_back(&j);
  if (j.is_structured())
    for (auto& child : j) Collect(child, all);
}

void CollectWords(const Json& j, std::vector<std::string>& words) {
  if (j.is_string()) words.push_back(j.get<std::string>());
  if (j.is_object())
    for (auto it = j.begin(); it != j.end(); ++it) words.push_back(it.key());
  if (j.is_structured())
    for (const auto& child : j) CollectWords(child, words);
}

// Good for one Mutate call: all_ points into the document, and an edit can free or move the nodes
// it points to.
class TreeMutator {
 public:
  TreeMutator(Json& doc, unsigned int seed) : rng_(seed) {
    Collect(doc, all_);
    for (const char* w : kFormatWords) words_.emplace_back(w);
    CollectWords(doc, words_);
  }

  void Mutate() {
    Json& j = *all_[Pick(all_.size())];
    switch (Pick(7)) {
      case 0:
        j = Palette();
        break;
      case 1:  // drop one element or member
        if (!j.empty() && j.is_array()) j.erase(Pick(j.size()));
        if (!j.empty() && j.is_object()) j.erase(std::next(j.begin(), Pick(j.size())));
        break;
      case 2:  // repeat one element
        if (j.is_array() && !j.empty()) {
          Json copy = j[Pick(j.size())];
          // The position runs from 0 to the size inclusive, so the copy can also land at the end.
          j.insert(j.begin() + static_cast<std::ptrdiff_t>(Pick(j.size() + 1)), std::move(copy));
        }
        break;
      case 3:  // a member, new or replaced
        if (j.is_object()) {
          // Copied before the member is added, since the chosen node may be j or lie inside it,
          // and adding can move the other members.
          Json value = Pick(2) ? Palette() : *all_[Pick(all_.size())];
          j[Word()] = std::move(value);
        }
        break;
      case 4:
        MutateLeaf(j);
        break;
      case 5: {  // a copy of another subtree here (copied first: it may lie inside j)
        Json copy = *all_[Pick(all_.size())];
        j = std::move(copy);
        break;
      }
      default:  // one level deeper
        j = Pick(2) ? Json{{"children", Json::array({j})}} : Json::array({j});
        break;
    }
  }

 private:
  std::size_t Pick(std::size_t n) { return n == 0 ? 0 : rng_() % n; }
  const std::string& Word() { return words_[Pick(words_.size())]; }

  Json Palette() {
    switch (Pick(12)) {
      case 0:
        return nullptr;
      case 1:
        return Pick(2) == 0;
      case 2: {
        static const std::int64_t ints[] = {
            0, 1, -1, 3, 31, 32, 2147483647, 2147483648LL, -2147483649LL, INT64_MIN, INT64_MAX};
        return ints[Pick(std::size(ints))];
      }
      case 3:
        return std::uint64_t{18446744073709551615ULL};
      case 4: {
        // 3.4028234e38 still fits a float and 3.5e38 does not, though both are ordinary doubles.
        static const double floats[] = {0.5, -0.0, 1e-45, 3.4028234e38, 3.5e38, -1e308, 90, 360};
        return floats[Pick(std::size(floats))];
      }
      case 5:
        return Word();
      case 6:
        return Json::array();
      case 7:
        return Json::object();
      case 8:
        return Json::array({Pick(9), Pick(9), Pick(9)});
      case 9:
        return Json{{"x", 1}, {"y", 2}, {"z", 3}};
      case 10:
        return Json{{"r", 1}, {"g", 0.5}, {"b", 0}, {"a", 1}};
      default:
        return Json{{"class", Word()}, {"fields", Json::object()}};
    }
  }

  // The bytes of a string, or the text of a number, through libFuzzer's byte mutations.
  void MutateLeaf(Json& j) {
    if (!j.is_string() && !j.is_number()) return;
    std::string text = j.is_string() ? j.get<std::string>() : j.dump();
    const std::size_t used = text.size();
    // Leaves room to grow, even from an empty string: the number 90, two bytes, gets a buffer of
    // 20.
    text.resize(used * 2 + 16);
    text.resize(LLVMFuzzerMutate(reinterpret_cast<std::uint8_t*>(text.data()), used, text.size()));
    if (j.is_string()) {
      j = text;
      return;
    }
    Json number = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    // A text that is no longer a number, such as 1x2, leaves the old value in place.
    if (number.is_number()) j = std::move(number);
  }

  std::mt19937 rng_;
  std::vector<Json*> all_;
  std::vector<std::string> words_;
};

}  // namespace

std::size_t MutateJson(std::uint8_t* data, std::size_t size, std::size_t maxSize,
                       unsigned int seed) {
  Json doc;
  if (!Parse(data, size, doc)) return LLVMFuzzerMutate(data, size, maxSize);
  TreeMutator(doc, seed).Mutate();
  const std::size_t written = Write(doc, data, maxSize);
  return written ? written : LLVMFuzzerMutate(data, size, maxSize);
}

std::size_t CrossOverJson(const std::uint8_t* a, std::size_t aSize, const std::uint8_t* b,
                          std::size_t bSize, std::uint8_t* out, std::size_t maxOutSize,
                          unsigned int seed) {
  Json first, second;
  if (!Parse(a, aSize, first) || !Parse(b, bSize, second)) return 0;
  std::vector<Json*> into, from;
  Collect(first, into);
  Collect(second, from);
  std::mt19937 rng(seed);
  *into[rng() % into.size()] = *from[rng() % from.size()];
  return Write(first, out, maxOutSize);
}

}  // namespace fuzz
