#pragma once
// What progress pays: the experience a hero needs for a level, the crystals
// a won land battle gives, the random item a battle awards and the fixed
// crystal prices of crafting and of a new hero. Reward draws use the local
// stream only, never the synchronised one of the lockstep. Game thread only.

#include <cstdint>

namespace keld {

class Equipment;

// The local stream's weighted table the reward rarity is drawn from.
inline constexpr const char* kRewardRarityTable = "eqChance";

// Cumulative experience to reach the level: 50 x L x (L + 1), twice that on
// curve 2, held to the int64 range; 0 below level 1. Memoised in the
// game-wide state's experienceTable.
int64_t getExperienceForLevel(int32_t level, int32_t curve);

// 1 for a side battle; else 1 on an outpost, 3 on any other land, less the
// mercenaries hired, never below 0.
int32_t getLandBattleCrystalReward();

// The loot tier of a level: its reward item level (0: the id + 1), cut to
// 65% on Easy except on the endless, co-op, versus and arena levels.
int32_t battleRewardTier(int32_t rewardItemLevel, int32_t levelId, bool endless, int32_t difficulty);
// Refills kRewardRarityTable with rarity -> weight for the tier and the
// New Game+ cycle (from the first cycle on the tier plays no part).
void fillRewardRarityTable(int32_t tier, int32_t newGamePlusCount);
// The table filled, then one rarity drawn from it.
int32_t drawRewardRarity(int32_t tier, int32_t newGamePlusCount);
// A random item for the battle of the current level, added to the
// inventory (through the current Player when there is one) and counted as
// forged; null and nothing drawn without a current level.
Equipment* generateBattleRewardEquipment();

// 5 for a right-hand item of a variant (not -1); 2 for a rune; else 3.
int32_t getCraftCrystalCost(int32_t location, int32_t variant);
int32_t getNewHeroCrystalCost();

// The names other parts of the game know these by.
inline int32_t getCraftCost(int32_t location, int32_t variant) { return getCraftCrystalCost(location, variant); }
inline int32_t getHeroRecruitCost() { return getNewHeroCrystalCost(); }

}  // namespace keld
