#pragma once
// The recipes of the elite elves, the forest creatures, the war beasts and
// the machines, unit kinds 1090 to 1105 (1094, 1095, 1097 and 1102 have
// none).

#include <array>

#include "game/units/kinds/KindRecipes.h"

namespace keld {

// Puts the group's recipes in their rows of the table.
void addEliteElfMachineKindRecipes(std::array<KindRecipe, kKindCount>& table);

}  // namespace keld
