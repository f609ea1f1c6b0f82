#pragma once
// Named layers (up to 32) for physics masks and queries. Each engine keeps its own names: the
// built-in layers ("Default" is 0, then "Ground" and "UI") and those its scenes define. A load
// that fails drops the layers it defined; a new engine starts with the built-in layers only.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// The layer names of one engine.
class LayerTable {
 public:
  static constexpr int kMaxLayers = 32;
  // The built-in layers only.
  LayerTable();

  // Index of a named layer, -1 when unknown.
  int NameToLayer(std::string_view name) const;
  // Name of a layer index, empty when unnamed.
  std::string LayerToName(int layer) const;
  // Index of the layer, defining it when new; -1 when all 32 are taken.
  int Define(std::string_view name);

  // How many layers are named; Truncate(n) forgets those defined since the count was n (never
  // a built-in one).
  int Count() const { return static_cast<int>(names_.size()); }
  void Truncate(int count);

 private:
  std::vector<std::string> names_;
};

// The layers of the running engine; with no engine, the built-in layers (and Define defines
// nothing new).
namespace Layers {
inline constexpr int kMaxLayers = LayerTable::kMaxLayers;
// Index of a named layer, -1 when unknown.
int NameToLayer(std::string_view name);
// Name of a layer index, empty when unnamed.
std::string LayerToName(int layer);
// Index of the layer, defining it when new; -1 when all 32 are taken.
int Define(std::string_view name);
// Bit mask of the named layers; unknown names add nothing.
unsigned Mask(std::initializer_list<std::string_view> names);
}  // namespace Layers
