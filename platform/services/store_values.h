#pragma once
// The content of a progress store: its keys and their 32-bit values.

#include <cstdint>
#include <map>
#include <string>

using StoreValues = std::map<std::string, std::int32_t, std::less<>>;
