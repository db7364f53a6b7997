#pragma once
// The recipes of the skeleton and ghoul kinds 1000 to 1015 (1010 and 1011
// have none). Synchronised draws: 1000 one (its fast roll), 1001 two (its
// targeting roll, then its fast roll), the others none; the only local draw
// is 1004's shield.

#include <array>

#include "game/units/kinds/KindRecipes.h"

namespace keld {

// Puts the recipes in their rows of the table (row = type - 1000).
void putSkeletonGhoulRecipes(std::array<KindRecipe, kKindCount>& rows);

}  // namespace keld
