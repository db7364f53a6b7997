#pragma once
// The human support and caster kinds, the giants and the dwarf gunners and
// wall supporters (unit types 1064 to 1076; 1074 has no recipe). Every look
// is chosen by the equipment tier; no recipe draws.

#include <cstdint>
#include <span>
#include <utility>

#include "game/units/kinds/KindRecipes.h"

namespace keld {

// The rows of 1064 to 1073, 1075 and 1076, by unit type.
std::span<const std::pair<int32_t, KindRecipe>> humanSupportRecipes();

}  // namespace keld
