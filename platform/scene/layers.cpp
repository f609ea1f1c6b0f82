#include "platform/scene/layers.h"

#include <initializer_list>
#include <vector>

namespace {
std::vector<std::string>& Names() {
  static std::vector<std::string> names{"Default", "Ground", "UI"};
  return names;
}
}  // namespace

namespace Layers {

int NameToLayer(std::string_view name) {
  const auto& n = Names();
  for (std::size_t i = 0; i < n.size(); ++i)
    if (n[i] == name) return static_cast<int>(i);
  return -1;
}

std::string LayerToName(int layer) {
  const auto& n = Names();
  return layer >= 0 && layer < static_cast<int>(n.size()) ? n[layer] : std::string();
}

int Define(std::string_view name) {
  if (int i = NameToLayer(name); i >= 0) return i;
  if (Names().size() >= kMaxLayers) return -1;
  Names().emplace_back(name);
  return static_cast<int>(Names().size()) - 1;
}

unsigned Mask(std::initializer_list<std::string_view> names) {
  unsigned mask = 0;
  for (auto n : names)
    if (int i = NameToLayer(n); i >= 0) mask |= 1u << i;
  return mask;
}

}  // namespace Layers
