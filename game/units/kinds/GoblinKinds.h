#pragma once
// The recipes of the goblin kinds 1016 to 1028 ("raceType" 101). None draws
// from either stream: the only draws while they are built are the finish's
// two synchronised ones.

#include <array>

#include "game/units/kinds/KindRecipes.h"

namespace keld {

// Puts the recipes in their rows of the table (row = type - 1000).
void putGoblinRecipes(std::array<KindRecipe, kKindCount>& rows);

}  // namespace keld
