#pragma once
// The recipes of the enemy elites, the goblin specials and the War
// Bannerman, unit kinds 1106 to 1120.

#include <array>

#include "game/units/kinds/KindRecipes.h"

namespace keld {

// Puts the group's recipes in their rows of the table.
void addEnemyEliteKindRecipes(std::array<KindRecipe, kKindCount>& table);

}  // namespace keld
