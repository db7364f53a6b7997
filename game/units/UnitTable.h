#pragma once
// The unit table: one constant entry per unit type id (1000 to 1127, less
// the ids without a unit), applied to a record by UnitData::setUpData. Every
// value that grows with the level is linear: base + step x (level - 1),
// worked out in double precision so any int level is safe.

#include <cstdint>
#include <vector>

namespace keld {

class UnitData;

struct UnitFormula {
    double base = 0.0;
    double step = 0.0;
    // base + step x (level - 1).
    double at(int32_t level) const { return base + step * (static_cast<double>(level) - 1.0); }
};

// One named stat of the record's stat block.
struct UnitStatFormula {
    const char* key;
    UnitFormula value;
};

// One row of the table. Texts are empty and ids -1 where the entry names
// none; the price is absent when `hasPrice` is false.
struct UnitEntry {
    int32_t type = 0;
    const char* name = "";
    int32_t side = 0;
    int32_t race = 0;
    int32_t category = 0;
    const char* icon = "";
    const char* description = "";
    bool hasPrice = true;
    UnitFormula price;
    int32_t costIncrement = 0;
    // Crystals that replace the standard unlock price while locked; 0 none.
    int32_t lockedPrice = 0;
    UnitFormula maxAllowed;
    int32_t requiredMissionIndex = -1;
    int32_t requiredLandId = -1;
    int32_t requiredBuildingId = -1;
    int32_t requiredBuildingLevel = -1;
    int32_t unlockHeroType = -1;
    int32_t unlockHeroLevel = -1;
    int32_t groundPopulation = 0;
    int32_t wallPopulation = 0;
    std::vector<UnitStatFormula> stats;
    const char* effectText = "";
    std::vector<UnitFormula> params;
    std::vector<const char*> sounds;
    int32_t buildable = 1;
    bool excludedFromSpawnPoints = false;
};

// The unit ids in the range that have no entry.
extern const int32_t kUnitIdsWithoutEntry[16];
constexpr int32_t kFirstUnitType = 1000;
constexpr int32_t kLastUnitType = 1127;

// Every entry in id order.
const std::vector<UnitEntry>& unitTable();
// The entry of a type, or null.
const UnitEntry* findUnitEntry(int32_t type);
// Writes what the entry names into the record, at the record's level.
void applyUnitEntry(const UnitEntry& entry, UnitData& record);
// The sounds a race's units get when their entry lists none.
std::vector<const char*> raceDefaultSounds(int32_t race);
// Every sound name the table can give a record (entries and race defaults),
// sorted, without repeats.
std::vector<const char*> allUnitSoundNames();

}  // namespace keld
