#pragma once
// The requirement fields of a content record applied: the hero rule (a hero
// of unlockHeroType going from level a to b unlocks the record when
// a < unlockHeroLevel <= b) and the general pass (a building's level gates
// everything; the mission index and a land held for a day unlock; losing the
// land locks a record in state 1 again unless the free-purchase switch is
// on). A change runs setUpData. Which records to pass, the list of new
// unlocks and the messages are the caller's.

#include <cstdint>

namespace keld {

class SVData;

enum class UnlockChange { None, Unlocked, Relocked };

// The player's castle land, where a building gate is looked up unless the
// record's own land holds the castle crystal.
constexpr int32_t kCastleLandId = 6000;
constexpr int32_t kCastleCrystalId = 2000;

// heroType -1 runs the general pass; a hero type runs the hero rule only.
UnlockChange applyUnlockRules(SVData& record, int32_t heroType, int32_t oldLevel, int32_t newLevel);

}  // namespace keld
