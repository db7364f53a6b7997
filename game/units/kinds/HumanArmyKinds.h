#pragma once
// The human army's recipes (unit types 1054 to 1063: bannerman, footman,
// shield knight, archers, pikeman, captain, guards, knight) and the looks
// and voices the human and dwarf kinds share. Every look is chosen by the
// equipment tier; no recipe draws.

#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include "game/units/kinds/KindRecipes.h"

namespace keld {

class KindBuilder;
class Model;
class SVWeapon;

// The rows of 1054 to 1063, by unit type.
std::span<const std::pair<int32_t, KindRecipe>> humanArmyRecipes();

namespace humankinds {

// "Human Elite - Attack Heavy - 01a.wav" to "01d" into the heavy shouts.
void eliteHeavyVoices(KindBuilder& b);
// "Human Elite - Attack - 01a.wav" to "01k" into the attack shouts.
void eliteAttackVoices(KindBuilder& b);
// The file on "l_shoulder", then mirrored on "r_shoulder"; each takes the
// texture variant unless it is below 0.
void shoulderPair(KindBuilder& b, const std::string& file, int32_t variant);
// What most unit weapons share: the attack animation (with its numbered
// forms when `variants`), damage from the unit's "damageStat" alone, the
// effect delay, cooldown, range, maximum range and force.
void attackValues(KindBuilder& b, SVWeapon* w, const std::string& animation, bool variants, float effectDelay,
                  float cooldown, float range, float maxRange, float force);

}  // namespace humankinds

}  // namespace keld
