#pragma once
// The recipes of the player's dwarf line and the first elves, unit kinds
// 1077 to 1089 (1082, 1084 and 1085 have none), and the voice lists the
// elite elves share with them.

#include <array>
#include <string>
#include <vector>

#include "game/units/kinds/KindRecipes.h"

namespace keld {

class Model;

// Puts the group's recipes in their rows of the table.
void addDwarfElfKindRecipes(std::array<KindRecipe, kKindCount>& table);

// The eleven "Elf - Attack- 01a.wav" .. "01k.wav" (no blank before the
// second hyphen), appended to the unit's attack voices.
void addElfAttackVoices(KindBuilder& b);

// The Iron Helm's push: 175 - 25 x level, never below 0 (a negative force
// would pull the victim in).
float ironHelmForce(int32_t level);

// Steps the group's recipes share besides the builder's, each name looked
// up and logged as the builder's are: one sub-mesh shown or hidden alone
// (a null model or a missing mesh changes nothing), and a weapon's sounds.
void logKindSounds(const std::vector<std::string>& files);

}  // namespace keld
