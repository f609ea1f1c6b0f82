#pragma once
// Named layers (up to 32) for physics masks and queries. "Default" is 0; "Ground" exists.

#include <initializer_list>
#include <string>
#include <string_view>

namespace Layers {
inline constexpr int kMaxLayers = 32;
// Index of a named layer, -1 when unknown.
int NameToLayer(std::string_view name);
// Name of a layer index, empty when unnamed.
std::string LayerToName(int layer);
// Index of the layer, defining it when new; -1 when all 32 are taken.
int Define(std::string_view name);
// Bit mask of the named layers; unknown names add nothing.
unsigned Mask(std::initializer_list<std::string_view> names);
}  // namespace Layers
