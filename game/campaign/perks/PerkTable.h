#pragma once
// The perk types 0 to 27: each type's display name, the stat its levels
// change and the amount of levels 1 to 6. Types 8, 22 and 25 change no stat:
// their amounts go to the perk's value (8) or amount (22, 25); type 26 has
// nothing at all.

#include <cstdint>

namespace keld {

struct PerkTypeEntry {
    const char* name;      // empty for 22 and 25, whose names are built
    const char* statName;  // empty when the type changes no stat
    float levels[6];
};

constexpr int32_t kPerkTypeCount = 28;
constexpr int32_t kPerkLevelCount = 6;
// The roll pool is types 0 to this one.
constexpr int32_t kLastRolledPerkType = 25;

constexpr int32_t kSlowPoisonPerkType = 8;
constexpr int32_t kUnitDiscountPerkType = 22;
constexpr int32_t kMechanicPerkType = 24;
constexpr int32_t kProficiencyPerkType = 25;

extern const PerkTypeEntry kPerkTypes[kPerkTypeCount];

// The entry of a type, or null outside 0 to 27.
inline const PerkTypeEntry* findPerkType(int32_t type) {
    return type >= 0 && type < kPerkTypeCount ? &kPerkTypes[type] : nullptr;
}

}  // namespace keld
