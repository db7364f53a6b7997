#pragma once
// The game's fixed vocabularies: rarity names and colours, race, hero-class
// and equipment-slot names, the category labels of the build and research
// cards, the names and descriptions of the combat stats and the text of a
// stat modification. English text, never localised. Pure functions.

#include <cstdint>
#include <string>
#include <string_view>

namespace keld {

// Rarity 1 "Common" .. 6 "Godly"; any other "???" and white.
std::string getRarityName(int32_t rarity);
// 0xRRGGBB.
int32_t getRarityColor(int32_t rarity);
// A hero's race is its hero type; an unknown one is "Other".
std::string getRaceName(int32_t race);
// An unknown class is "Hero".
std::string getHeroClassName(int32_t heroClass);
// The item location names of the equipment: 0 "rhand" .. 3 "rune"; else empty.
std::string getEquipSlotName(int32_t location);
// Kind 5 battle techs, 2 buildings, 1 units; an unknown pair is "Undefined".
// The players read "Heroes" for the unit category 4.
std::string getDataCategoryName(int32_t kind, int32_t category);
std::string getStatDescription(std::string_view statKey);
// The abbreviation when asked and known; else the key turned into words
// ("runSpeedStat" reads "Run Speed", "Gold" reads "Command Points").
std::string getStatDisplayName(std::string_view statKey, bool abbreviated);
// Sign, amount with its unit, then the stat's display name: "+25% Damage".
std::string getStatModificationText(std::string_view statKey, bool isMultiplier, bool abbreviated, float value);
// The weapon type id perks, stat panes and weapons share for a family.
int32_t getWeaponTypeId(int32_t family, bool variant, bool flag);

// The names other parts of the game know these by.
inline std::string getEquipLocationName(int32_t location) { return getEquipSlotName(location); }
inline std::string getGroupName(int32_t kind, int32_t category) { return getDataCategoryName(kind, category); }

}  // namespace keld
