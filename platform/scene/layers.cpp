/*
 * Keeps layer names in a list whose positions are the layer numbers, so a name's index is also its
 * bit in a mask. The Layers functions work on the running engine's table through Current(), or on
 * a constant built-in one without an engine. Numbers stay valid because names are added and
 * removed at the end only.
 */
#include "platform/scene/layers.h"

#include <initializer_list>
#include <iterator>

#include "platform/scene/engine.h"

namespace {

const char* const kBuiltIn[] = {"Default", "Ground", "UI"};
constexpr int kBuiltInCount = static_cast<int>(std::size(kBuiltIn));

// The running engine's layers, or the built-in ones when there is no engine.
const LayerTable& Current() {
  static const LayerTable builtIn;
  Engine* engine = Engine::Current();
  return engine ? engine->LayerNames() : builtIn;
}

}  // namespace

LayerTable::LayerTable() : names_(std::begin(kBuiltIn), std::end(kBuiltIn)) {}

int LayerTable::NameToLayer(std::string_view name) const {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  return -1;
}

std::string LayerTable::LayerToName(int layer) const {
  return layer >= 0 && layer < Count() ? names_[layer] : std::string();
}

int LayerTable::Define(std::string_view name) {
  if (int i = NameToLayer(name); i >= 0) return i;
  if (Count() >= kMaxLayers) return -1;
  names_.emplace_back(name);
  return Count() - 1;
}

void LayerTable::Truncate(int count) {
  // A count below 3, or not below the present one, changes nothing, so the built-in layers keep 0
  // to 2.
  if (count >= kBuiltInCount && count < Count()) names_.resize(static_cast<std::size_t>(count));
}

namespace Layers {

int NameToLayer(std::string_view name) {
  return Current().NameToLayer(name);
}

std::string LayerToName(int layer) {
  return Current().LayerToName(layer);
}

int Define(std::string_view name) {
  Engine* engine = Engine::Current();
  return engine ? engine->LayerNames().Define(name) : Current().NameToLayer(name);
}

// Layer i sets bit i: "Ground" and "UI" give 2 | 4 = 6.
unsigned Mask(std::initializer_list<std::string_view> names) {
  unsigned mask = 0;
  for (auto n : names)
    if (int i = NameToLayer(n); i >= 0) mask |= 1u << i;
  return mask;
}

}  // namespace Layers
