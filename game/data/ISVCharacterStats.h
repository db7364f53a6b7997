#pragma once
// The game's block of character stats, shared by combatants and content
// records: 63 named floats with a default and inclusive limits each, two
// unnamed population words, and the key table that maps each key to its
// float and limits. The owner registers every entry of the table with its
// Stats part once constructed, so stats can be read and changed by name and
// are clamped there; combat code reads the floats directly.

#include <cstdint>
#include <map>
#include <string>

namespace keld {

class ISVCharacterStats {
public:
    // 999999 stands for no limit.
    static constexpr float kNoLimit = 999999.0f;
    static constexpr int kStatCount = 63;

    struct StatEntry {
        float* value = nullptr;
        float lower = 0.0f;
        float upper = 0.0f;
    };
    // One stat of the block as the table below lists it, in field order.
    struct StatInfo {
        const char* key;
        float ISVCharacterStats::*member;
        float initial;
        float lower;
        float upper;
    };
    static const StatInfo kStats[kStatCount];

    // --- The block, in field order -----------------------------------------
    float hpStat = 10.0f;
    float manaStat = 100.0f;
    float manaRecoveryStat = 1.0f;
    float speedStat = 2.0f;
    float runSpeedStat = 6.0f;
    float rotationStat = 12.0f;
    float forceStat = 0.0f;
    float weightStat = 0.0f;
    float damageStat = 1.0f;
    float armorPiercingStat = 0.0f;
    float buildingArmorPiercingStat = 0.0f;
    float rangeStat = 0.0f;
    float rangeMultiplierStat = 1.0f;
    float armorStat = 0.0f;
    float defenseStat = 0.0f;
    float magicDefenseStat = 0.0f;
    float blockTimeStat = 2.0f;
    float blockUseTimeStat = 0.25f;
    float blockRecoveryDelayStat = 4.0f;
    float blockAngleStat = 140.0f;
    float blockPowerStat = 80.0f;
    float blockDisarmStat = 0.0f;
    float staminaStat = 100.0f;
    float staminaRecoveryDelayStat = 3.0f;
    float staminaRecoveryPerSecStat = 20.0f;
    float runStaminaCostPerSecStat = 20.0f;
    float rollDistanceStat = 120.0f;
    float rollStaminaCostStat = 30.0f;
    float dodgeStat = 0.0f;
    float weaponSkill = 0.0f;
    float mobilityStat = 1.0f;
    float passiveBlockAngleStat = 90.0f;
    float instantReloadChance = 0.0f;
    float meleeDamageReductionAmount = 0.0f;
    float meleeDamageReductionPercent = 0.0f;
    float rangedDamageReductionAmount = 0.0f;
    float rangedDamageReductionPercent = 0.0f;
    float explosiveDamageReductionAmount = 0.0f;
    float explosiveDamageReductionPercent = 0.0f;
    // Population one member of the owner uses; no key.
    int32_t groundPopulation = 0;
    int32_t wallPopulation = 0;
    float squadMembers = 1.0f;
    float strengthValue = 1.0f;
    float buildTime = 0.0f;
    float maxAllowed = 0.0f;
    float criticalChance = 0.0f;
    float criticalDamage = 0.0f;
    float undeadBonusDamage = 0.0f;
    float goblinBonusDamage = 0.0f;
    float poisonedBonusDamage = 0.0f;
    float necromancyChance = 0.0f;
    float vampirismChance = 0.0f;
    float ailmentResistance = 0.0f;
    float stunChance = 0.0f;
    float forcefulBlowsChance = 0.0f;
    float wideAngleAttackChance = 0.0f;
    float bleedTime = 0.0f;
    float extraRangedDamage = 0.0f;
    float extraMeleeDamage = 0.0f;
    float startingGold = 0.0f;
    float goldIncome = 0.0f;
    float unitDiscount = 0.0f;
    float techDiscount = 0.0f;
    float hpRegen = 0.0f;
    float wallHealTime = 0.0f;

    // Key -> float and limits, in ascending key order.
    std::map<std::string, StatEntry> characterStatTable;

    virtual ~ISVCharacterStats() = default;

protected:
    // Every float and both words back to their defaults; the key table filled.
    void initCharacterStats();
};

}  // namespace keld
