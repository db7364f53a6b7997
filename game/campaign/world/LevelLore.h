#pragma once
// The story paragraph each campaign wave, the enemy keep and the endless
// defence show as their description.

#include <cstdint>

namespace keld {

// The level's paragraph; null for a level without one.
const char* levelLore(int32_t levelId);

}  // namespace keld
