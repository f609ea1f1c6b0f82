#pragma once
// The scene and template loader on one input, shared by the raw and the structured scene
// targets.

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Registers the classes scene files may name: the game's, and Walker, a script with a field of
// each kind that the loader's seed scenes use.
void RegisterSceneClasses();

// Reads `data` as the scene file Scenes/Fuzz and as the template file Prefabs/Fuzz of a fresh
// engine whose assets folder also holds the template Prefabs/Coin. Checks that a failed read
// says why and leaves nothing built, and that a loaded template builds again.
void LoadSceneAndTemplate(const std::uint8_t* data, std::size_t size);

}  // namespace fuzz
