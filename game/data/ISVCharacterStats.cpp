#include "game/data/ISVCharacterStats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace keld {

const ISVCharacterStats::StatInfo ISVCharacterStats::kStats[kStatCount] = {
    {"hpStat", &ISVCharacterStats::hpStat, 10.0f, 0.0f, kNoLimit},
    {"manaStat", &ISVCharacterStats::manaStat, 100.0f, 0.0f, kNoLimit},
    {"manaRecoveryStat", &ISVCharacterStats::manaRecoveryStat, 1.0f, 0.0f, kNoLimit},
    {"speedStat", &ISVCharacterStats::speedStat, 2.0f, 0.0f, 99.0f},
    {"runSpeedStat", &ISVCharacterStats::runSpeedStat, 6.0f, 0.0f, 99.0f},
    {"rotationStat", &ISVCharacterStats::rotationStat, 12.0f, 1.0f, 180.0f},
    {"forceStat", &ISVCharacterStats::forceStat, 0.0f, 0.0f, kNoLimit},
    {"weightStat", &ISVCharacterStats::weightStat, 0.0f, -kNoLimit, kNoLimit},
    {"damageStat", &ISVCharacterStats::damageStat, 1.0f, 0.0f, kNoLimit},
    {"armorPiercingStat", &ISVCharacterStats::armorPiercingStat, 0.0f, 0.0f, 100.0f},
    {"buildingArmorPiercingStat", &ISVCharacterStats::buildingArmorPiercingStat, 0.0f, 0.0f, 100.0f},
    {"rangeStat", &ISVCharacterStats::rangeStat, 0.0f, 0.0f, kNoLimit},
    {"rangeMultiplierStat", &ISVCharacterStats::rangeMultiplierStat, 1.0f, 0.0f, kNoLimit},
    {"armorStat", &ISVCharacterStats::armorStat, 0.0f, 0.0f, 95.0f},
    {"defenseStat", &ISVCharacterStats::defenseStat, 0.0f, 0.0f, kNoLimit},
    {"magicDefenseStat", &ISVCharacterStats::magicDefenseStat, 0.0f, 0.0f, kNoLimit},
    {"blockTimeStat", &ISVCharacterStats::blockTimeStat, 2.0f, 0.0f, kNoLimit},
    {"blockUseTimeStat", &ISVCharacterStats::blockUseTimeStat, 0.25f, 0.0f, kNoLimit},
    {"blockRecoveryDelayStat", &ISVCharacterStats::blockRecoveryDelayStat, 4.0f, 0.0f, kNoLimit},
    {"blockAngleStat", &ISVCharacterStats::blockAngleStat, 140.0f, 0.0f, 360.0f},
    {"blockPowerStat", &ISVCharacterStats::blockPowerStat, 80.0f, 0.0f, kNoLimit},
    {"blockDisarmStat", &ISVCharacterStats::blockDisarmStat, 0.0f, 0.0f, kNoLimit},
    {"staminaStat", &ISVCharacterStats::staminaStat, 100.0f, 0.0f, kNoLimit},
    {"staminaRecoveryDelayStat", &ISVCharacterStats::staminaRecoveryDelayStat, 3.0f, 0.0f, kNoLimit},
    {"staminaRecoveryPerSecStat", &ISVCharacterStats::staminaRecoveryPerSecStat, 20.0f, 0.0f, kNoLimit},
    {"runStaminaCostPerSecStat", &ISVCharacterStats::runStaminaCostPerSecStat, 20.0f, 0.0f, kNoLimit},
    {"rollDistanceStat", &ISVCharacterStats::rollDistanceStat, 120.0f, 0.0f, kNoLimit},
    {"rollStaminaCostStat", &ISVCharacterStats::rollStaminaCostStat, 30.0f, 0.0f, kNoLimit},
    {"dodgeStat", &ISVCharacterStats::dodgeStat, 0.0f, 0.0f, 100.0f},
    {"weaponSkill", &ISVCharacterStats::weaponSkill, 0.0f, 0.0f, 100.0f},
    {"mobilityStat", &ISVCharacterStats::mobilityStat, 1.0f, 0.1f, 1.5f},
    {"passiveBlockAngleStat", &ISVCharacterStats::passiveBlockAngleStat, 90.0f, 0.0f, 360.0f},
    {"instantReloadChance", &ISVCharacterStats::instantReloadChance, 0.0f, 0.0f, 1.0f},
    {"meleeDamageReductionAmount", &ISVCharacterStats::meleeDamageReductionAmount, 0.0f, -kNoLimit, kNoLimit},
    {"meleeDamageReductionPercent", &ISVCharacterStats::meleeDamageReductionPercent, 0.0f, -kNoLimit, kNoLimit},
    {"rangedDamageReductionAmount", &ISVCharacterStats::rangedDamageReductionAmount, 0.0f, -kNoLimit, kNoLimit},
    {"rangedDamageReductionPercent", &ISVCharacterStats::rangedDamageReductionPercent, 0.0f, -kNoLimit, kNoLimit},
    {"explosiveDamageReductionAmount", &ISVCharacterStats::explosiveDamageReductionAmount, 0.0f, -kNoLimit, kNoLimit},
    {"explosiveDamageReductionPercent", &ISVCharacterStats::explosiveDamageReductionPercent, 0.0f, -kNoLimit, kNoLimit},
    {"squadMembers", &ISVCharacterStats::squadMembers, 1.0f, 0.0f, 100.0f},
    {"strengthValue", &ISVCharacterStats::strengthValue, 1.0f, 0.0f, kNoLimit},
    {"buildTime", &ISVCharacterStats::buildTime, 0.0f, 0.0f, kNoLimit},
    {"maxAllowed", &ISVCharacterStats::maxAllowed, 0.0f, 0.0f, kNoLimit},
    {"criticalChance", &ISVCharacterStats::criticalChance, 0.0f, -kNoLimit, kNoLimit},
    {"criticalDamage", &ISVCharacterStats::criticalDamage, 0.0f, -kNoLimit, kNoLimit},
    {"undeadBonusDamage", &ISVCharacterStats::undeadBonusDamage, 0.0f, -kNoLimit, kNoLimit},
    {"goblinBonusDamage", &ISVCharacterStats::goblinBonusDamage, 0.0f, -kNoLimit, kNoLimit},
    {"poisonedBonusDamage", &ISVCharacterStats::poisonedBonusDamage, 0.0f, -kNoLimit, kNoLimit},
    {"necromancyChance", &ISVCharacterStats::necromancyChance, 0.0f, -kNoLimit, kNoLimit},
    {"vampirismChance", &ISVCharacterStats::vampirismChance, 0.0f, -kNoLimit, kNoLimit},
    {"ailmentResistance", &ISVCharacterStats::ailmentResistance, 0.0f, 0.0f, 1.0f},
    {"stunChance", &ISVCharacterStats::stunChance, 0.0f, -kNoLimit, kNoLimit},
    {"forcefulBlowsChance", &ISVCharacterStats::forcefulBlowsChance, 0.0f, -kNoLimit, kNoLimit},
    {"wideAngleAttackChance", &ISVCharacterStats::wideAngleAttackChance, 0.0f, -kNoLimit, kNoLimit},
    {"bleedTime", &ISVCharacterStats::bleedTime, 0.0f, -kNoLimit, kNoLimit},
    {"extraRangedDamage", &ISVCharacterStats::extraRangedDamage, 0.0f, -kNoLimit, kNoLimit},
    {"extraMeleeDamage", &ISVCharacterStats::extraMeleeDamage, 0.0f, -kNoLimit, kNoLimit},
    {"startingGold", &ISVCharacterStats::startingGold, 0.0f, -kNoLimit, kNoLimit},
    {"goldIncome", &ISVCharacterStats::goldIncome, 0.0f, -kNoLimit, kNoLimit},
    {"unitDiscount", &ISVCharacterStats::unitDiscount, 0.0f, -kNoLimit, kNoLimit},
    {"techDiscount", &ISVCharacterStats::techDiscount, 0.0f, -kNoLimit, kNoLimit},
    {"hpRegen", &ISVCharacterStats::hpRegen, 0.0f, -kNoLimit, kNoLimit},
    {"wallHealTime", &ISVCharacterStats::wallHealTime, 0.0f, -kNoLimit, kNoLimit},
};

namespace {

// The rows of the stat list in key order, sorted once: every record made
// then fills its key table at the end, without a search per key.
static_assert(ISVCharacterStats::kStatCount <= 256, "rows are kept as bytes");

const std::array<uint8_t, ISVCharacterStats::kStatCount>& keyOrder() {
    static const auto order = [] {
        std::array<uint8_t, ISVCharacterStats::kStatCount> rows{};
        for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i);
        const auto key = [](uint8_t row) { return std::string_view(ISVCharacterStats::kStats[row].key); };
        std::sort(rows.begin(), rows.end(), [&](uint8_t a, uint8_t b) { return key(a) < key(b); });
        return rows;
    }();
    return order;
}

}  // namespace

void ISVCharacterStats::initCharacterStats() {
    for (const StatInfo& info : kStats) this->*info.member = info.initial;
    const bool fresh = characterStatTable.empty();
    for (const uint8_t row : keyOrder()) {
        const StatInfo& info = kStats[row];
        const StatEntry entry{&(this->*info.member), info.lower, info.upper};
        if (fresh) {
            characterStatTable.emplace_hint(characterStatTable.end(), info.key, entry);
        } else {
            characterStatTable[info.key] = entry;
        }
    }
    groundPopulation = 0;
    wallPopulation = 0;
}

}  // namespace keld
